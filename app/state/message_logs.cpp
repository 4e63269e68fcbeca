#include "runtime/detached.h"
#include "state/app_state.h"

// Logs that missed a line: written whole at the next write of their thread,
// by the retry timer, or at exit.
namespace velaro::app {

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
