#include "runtime/detached.h"
#include "state/conversations/failure_scopes.h"
#include "state/app_state.h"

// Writing the messages of 1:1 chats to their logs. A log that missed a line
// is written whole at the next write of that thread, or by the retry timer.
namespace velaro::app {

QCoro::Task<void> AppState::_persistLine(AccountPtr account, ThreadPtr thread, models::Message message) {
  if (!_logRepairs.needs(*thread)) {
    co_await _persist(account, thread, std::move(message));
    co_return;
  }
  // The thread already holds the message, so the whole log carries it.
  co_await _rewrite(account, thread);
  _logRepairs.done(*thread);
}

QCoro::Task<void> AppState::_persistShown(AccountPtr account, ThreadPtr thread, models::Message message) {
  QCoro::Task<void> logging = _persistLine(account, thread, std::move(message));
  if (co_await logTypeOnFailure(std::move(logging), QStringLiteral("save message failed: "))) co_return;
  _logRepairs.mark(account, thread);
  _armLogRepair();
}

void AppState::_armLogRepair() {
  if (_logRepairTimer.isActive()) return;
  _logRepairTimer =
      clock_.startTimer(logRepairRetryMs, [this] { startDetached(_repairLogs(), QStringLiteral("repair message logs")); });
}

QCoro::Task<void> AppState::_repairLogs() {
  for (const auto& [weakAccount, weakThread] : _logRepairs.pending()) {
    const AccountPtr account = weakAccount.lock();
    const ThreadPtr thread = weakThread.lock();
    if (!account || !thread) continue;
    QCoro::Task<void> rewriting = _rewrite(account, thread);
    if (co_await logTypeOnFailure(std::move(rewriting), QStringLiteral("repair message log failed: "))) _logRepairs.done(*thread);
  }
  if (!_logRepairs.isEmpty()) _armLogRepair();
}

}  // namespace velaro::app
