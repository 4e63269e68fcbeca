#include "media/closable_blob_http.h"
#include "media/video_thumb_cache.h"
#include "relay_client/closable_http_transport.h"
#include "runtime/detached.h"
#include "runtime/log.h"
#include "services/messaging/direct_engine.h"
#include "services/messaging/direct_messaging.h"
#include "services/messaging/group/group_messenger.h"
#include "services/messaging/messenger.h"
#include "state/app_state.h"

// Going to the background, coming back, and the end of the process.
namespace velaro::app {
namespace {

// Until no download of the map is left; each entry leaves it once settled.
template <class T>
QCoro::Task<void> settleAll(const std::map<QString, Pending<T>>& running) {
  while (!running.empty()) {
    const Pending<T> first = running.begin()->second;
    co_await first.settled();
  }
}

}  // namespace

QCoro::Task<void> AppState::onPause() {
  inBackground_ = true;
  // During a 1:1 call the sockets stay open.
  if (!calls_->call()) co_await messenger_->suspend();
}

QCoro::Task<void> AppState::onResume() {
  inBackground_ = false;
  if (micAskPending_) askMic();
  messenger_->wake();
  for (const std::function<void()>& listener : resumeListeners_) listener();
  outbox().retryNetworkFailures();
  startDetached(resendUnsent(), QStringLiteral("resend unsent texts"));
  co_await burnSweep();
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
  co_await resumed_.settled();
  // Before the sockets close: a send of the outbox that is under way ends.
  co_await closeMedia();
  // A call signal still on its way would resume on the destroyed relay client.
  if (groupCalls_) co_await groupCalls_->close();
  if (calls_) co_await calls_->close();
  // Nothing new comes in, and what came in is handled before the last save:
  // a handler still running later would resume on a destroyed state.
  co_await messenger_->suspend();
  co_await messenger_->framesHandled();
  co_await groups_->close();
  co_await closeRelayRequests();
  // A log still missing a line is written whole now, or the line is lost.
  if (!logRepairs_.isEmpty()) co_await repairLogs();
  co_await logTypeOnFailure(flush(), QStringLiteral("save state failed: "));
  // Log deletions queued behind the save.
  co_await saveChain_.settled();
  // A draft kept as the window closed.
  co_await draftSave_.settled();
}

QCoro::Task<void> AppState::closeMedia() {
  if (outbox_) outbox_->close();
  videoThumbs_->close();
  // Running uploads and downloads fail now; an upload's entry stays in the
  // outbox's saved list with its copy, for the next start.
  blobHttp_->close();
  if (outbox_) co_await outbox_->closed();
  co_await videoThumbs_->closed();
  co_await settleAll(mediaDownloads_);
  co_await settleAll(blobFetches_);
  co_await blobHttp_->drained();
}

QCoro::Task<void> AppState::closeRelayRequests() {
  // The relay transport never answers once it is gone: a request still under
  // way (a registration, a friend request) fails now, while its caller and
  // the state still live, and one started later fails at once. What the
  // failures change is in the last save.
  relayHttp_->close();
  co_await relayHttp_->drained();
}

}  // namespace velaro::app
