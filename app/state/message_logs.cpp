#include "runtime/detached.h"
#include "state/app_state.h"

// Logs that missed a line: written whole at the next write of their thread,
// by the retry timer, or at exit.
namespace velaro::app {

void AppState::armLogRepair() {
  if (logRepairTimer_.isActive()) return;
  logRepairTimer_ =
      clock_.startTimer(logRepairRetryMs, [this] { startDetached(repairLogs(), QStringLiteral("repair message logs")); });
}

QCoro::Task<void> AppState::repairLogs() {
  for (const auto& [weakAccount, weakThread] : logRepairs_.pending()) {
    const AccountPtr account = weakAccount.lock();
    const ThreadPtr thread = weakThread.lock();
    if (!account || !thread) continue;
    QCoro::Task<void> rewriting = rewriteLog(account, thread);
    if (co_await logTypeOnFailure(std::move(rewriting), QStringLiteral("repair message log failed: "))) logRepairs_.done(*thread);
  }
  if (!logRepairs_.isEmpty()) armLogRepair();
}

}  // namespace velaro::app
