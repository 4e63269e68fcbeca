#include "runtime/detached.h"
#include "runtime/log.h"
#include "services/messaging/direct_engine.h"
#include "services/messaging/direct_messaging.h"
#include "services/messaging/group/group_messenger.h"
#include "services/messaging/messenger.h"
#include "state/app_state.h"

// Going to the background, coming back, and the end of the process.
namespace velaro::app {

QCoro::Task<void> AppState::onPause() {
  inBackground = true;
  // During a 1:1 call the sockets stay open.
  if (!calls->call()) co_await messenger->suspend();
}

QCoro::Task<void> AppState::onResume() {
  inBackground = false;
  if (_micAskPending) _askMic();
  messenger->wake();
  for (const std::function<void()>& listener : _resumeListeners) listener();
  outbox().retryNetworkFailures();
  co_await _burnSweep();
  co_await retryBurnReceipts();
  try {
    // Only sub-accounts whose last maintenance is old enough.
    co_await direct_->engine().maintenance.maintainAll();
  } catch (const std::exception& failure) {
    relayLog(QStringLiteral("maintain on resume failed: ") + logErr(failure));
  }
}

QCoro::Task<void> AppState::shutdown() {
  // The resumption would open sockets again after they were closed.
  co_await _resumed.settled();
  // Nothing new comes in, and what came in is handled before the last save:
  // a handler still running later would resume on a destroyed state.
  co_await messenger->suspend();
  co_await messenger->framesHandled();
  co_await groups_->close();
  // A log still missing a line is written whole now, or the line is lost.
  if (!_logRepairs.isEmpty()) co_await _repairLogs();
  co_await logTypeOnFailure(flush(), QStringLiteral("save state failed: "));
  // Log deletions queued behind the save.
  co_await _saveChain.settled();
}

}  // namespace velaro::app
