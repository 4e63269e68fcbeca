#include "runtime/detached.h"
#include "runtime/log.h"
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
  std::exception_ptr failure;
  try {
    co_await _persistLine(account, thread, std::move(message));
  } catch (...) {
    failure = std::current_exception();
  }
  if (!failure) co_return;
  relayLog(QStringLiteral("save message failed: ") + logType(failure));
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
    std::exception_ptr failure;
    try {
      co_await _rewrite(account, thread);
    } catch (...) {
      failure = std::current_exception();
    }
    if (failure) {
      relayLog(QStringLiteral("repair message log failed: ") + logType(failure));
    } else {
      _logRepairs.done(*thread);
    }
  }
  if (!_logRepairs.isEmpty()) _armLogRepair();
}

}  // namespace velaro::app
