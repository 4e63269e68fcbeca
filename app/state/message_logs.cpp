/*
 * Rewrites message logs that are known to be incomplete until each rewrite succeeds. flushLogs
 * marks the threads whose lines were lost and arms the timer, the timer runs repairLogs, and
 * repairLogs arms it again while marks remain.
 */
#include "runtime/detached.h"
#include "store/file_error.h"
#include "state/app_state.h"

// Logs that missed a line: written whole at the next write of their thread,
// by the retry timer, or at exit.
namespace velaro::app {

void AppState::armLogRepair() {
  // One timer serves all marks; a call during the wait leaves the running deadline unchanged.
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
    // The mark goes only after a successful rewrite, so a failed log is tried again next time.
    if (co_await logTypeOnFailure(std::move(rewriting), QStringLiteral("repair message log failed: "))) logRepairs_.done(*thread);
  }
  if (!logRepairs_.isEmpty()) armLogRepair();
}

QCoro::Task<void> AppState::flushLogs() {
  QCoro::Task<QList<LocalStore::LogKey>> flushing = store_.flushLogs();
  const QList<LocalStore::LogKey> lost = co_await std::move(flushing);
  if (lost.isEmpty()) co_return;
  for (const LocalStore::LogKey& log : lost) {
    for (const MasterPtr& identity : masters_) {
      if (identity->id != log.identity) continue;
      for (const AccountPtr& account : identity->subs) {
        if (account->keys.uid != log.account) continue;
        for (const ConversationPtr& conversation : account->conversations) {
          if (conversation->storeKey() == log.conversation) logRepairs_.mark(account, conversation);
        }
      }
    }
  }
  armLogRepair();
  // Thrown although a repair is already scheduled, so that the caller does not take the flush for
  // complete.
  throw FileError(QStringLiteral("flush"), QStringLiteral("message logs"), QStringLiteral("to be written whole again"));
}

}  // namespace velaro::app
