/*
 * Runs one 1:1 call at a time, from dialling or ringing to its end, and records the outcome.
 * Received signals enter through onSignal, user actions through the public methods and media
 * reports through onMedia; they work on a shared ActiveCall, and change publishes its new state to
 * the listeners. The coroutines place and answer suspend at network and media steps and check
 * live() before they go on. Endings meet in finish, which acts once per call. Await close before
 * destroying the service, since waiting steps use its members.
 */
#include "services/calls/direct_call_service.h"

#include <algorithm>
#include <limits>

#include "bindings/call.h"
#include "bindings/storage.h"
#include "l10n/localisation.h"
#include "models/wipe_key.h"
#include "runtime/detached.h"
#include "runtime/errors.h"
#include "runtime/log.h"
#include "runtime/serial_queue.h"
#include "services/calls/call_notes.h"
#include "runtime/uuid_v7.h"

namespace velaro::app::calls {

using messaging::PushKind;
using models::CallNoteStatus;
using models::CallResult;

// State of one call, shared by the service, the coroutines working on it and its queued sends;
// timers and media listeners hold it weakly. It may outlast its time in current_, so a step that
// wakes late still finds it and stops at live().
struct DirectCallService::ActiveCall {
  // Dialling time of a placed call, the offer's timestamp for a received one; finish logs it as
  // the call's time.
  qint64 startMs = 0;
  AccountPtr account;
  FriendPtr contact;
  // change assigns into this same object, so references held across a suspension stay valid and
  // see the new values.
  CallInfo info;
  SecretBytes key;
  FrameKeys frameKeys;
  QString offerSdp;  // incoming, until it was applied
  // Shared with the steps that wait for it, so that closing never pulls it
  // from under them.
  std::shared_ptr<CallMedia> media;
  // The user's last choice, kept even while no camera is open; devicesReady applies it.
  bool cameraWanted = true;
  Timer ringTimer;
  Timer connectTimer;
  Timer reconnectTimer;
  // Set just before the offer enters the queue, not once it went, so that hanging up meanwhile
  // still queues a call_end behind it.
  bool offerSent = false;
  SerialQueue sends;  // one signal of the call at a time, in order
  // Mirrors whether current_ points here, so that live() can answer from the call alone. Code that
  // changes current_ must keep the two in step.
  bool current = false;
  bool ended = false;

  // Every step that waited asks this before it goes on.
  bool live() const { return current && !ended; }
};

namespace {

const QString offerKind = QStringLiteral("call_offer");
const QString answerKind = QStringLiteral("call_answer");
const QString endKind = QStringLiteral("call_end");

// Takes the tail because a UUIDv7 begins with its timestamp: ids made close together share their
// first characters.
QString shortCallId(const QString& id) { return id.size() <= 8 ? id : id.right(8); }

QString callLine(const CallInfo& info) { return QStringLiteral("call ") + shortCallId(info.callId); }

// Also the reason's wire name, which callEndReasonNamed turns back on the receiving side.
QString nameOf(CallEndReason reason) { return QString::fromLatin1(models::enumText(reason)); }

// How hanging up ends a call in this phase.
CallEndReason hangupReason(CallPhase phase) {
  if (phase == CallPhase::ringing) return CallEndReason::decline;
  if (phase == CallPhase::outgoing) return CallEndReason::cancel;
  return CallEndReason::hangup;
}

struct CallOutcome {
  CallNoteStatus note;
  CallResult log;
};

// Maps an ending to its chat note and log result as seen from this side: a timeout is noAnswer for
// the caller and missed for the callee. The two can differ: an incoming call ended as busy gets a
// missed note but a busy log entry.
CallOutcome callOutcomeOf(CallEndReason reason, bool connected, bool outgoing) {
  switch (reason) {
    case CallEndReason::hangup:
      if (connected) return {CallNoteStatus::talked, CallResult::talked};
      return outgoing ? CallOutcome{CallNoteStatus::canceled, CallResult::canceled}
                      : CallOutcome{CallNoteStatus::peerCanceled, CallResult::missed};
    case CallEndReason::cancel:
      return outgoing ? CallOutcome{CallNoteStatus::canceled, CallResult::canceled}
                      : CallOutcome{CallNoteStatus::peerCanceled, CallResult::missed};
    case CallEndReason::decline:
      return {CallNoteStatus::declined, CallResult::declined};
    case CallEndReason::busy:
      return {outgoing ? CallNoteStatus::busy : CallNoteStatus::missed, CallResult::busy};
    case CallEndReason::timeout:
      return outgoing ? CallOutcome{CallNoteStatus::noAnswer, CallResult::noAnswer}
                      : CallOutcome{CallNoteStatus::missed, CallResult::missed};
    case CallEndReason::failed:
      break;
  }
  return {CallNoteStatus::failed, CallResult::failed};
}

// The call id goes into the derivation, so both ends must use the one from the offer to get the
// same pair. The request takes a copy of the key, and the call keeps its own.
FrameKeys frameKeysOf(const QString& callId, const SecretBytes& key) {
  CallFrameKeys derived =
      deriveCallFrameKeys({.call_key = SecretBytes::copyOf(key.view()), .call_id = callId});
  return {.callerKey = std::move(derived.caller_key), .calleeKey = std::move(derived.callee_key)};
}

// The raw bytes are zero-filled after the copy, or the key would linger in ordinary freed memory.
SecretBytes freshCallKey() {
  QByteArray raw = randomKey();
  SecretBytes key = SecretBytes::copyOf(raw);
  models::wipeKey(&raw);
  return key;
}

// Fits the talk time into 32 bits without wrapping: a clock set back gives a negative time and
// sends 0, and more than 4294967295 ms, about 49.7 days, sends that maximum.
std::uint32_t wireDuration(std::int64_t ms) {
  return static_cast<std::uint32_t>(
      std::clamp<std::int64_t>(ms, 0, std::numeric_limits<std::uint32_t>::max()));
}

// Shares ownership so that the media lives until its close completes. Failures end here in the
// log, as the callers have already let go of the media.
QCoro::Task<void> closeCallMedia(std::shared_ptr<CallMedia> media) {
  try {
    co_await media->close();
  } catch (...) {
    relayLog(QStringLiteral("call media close failed: ") + logType(std::current_exception()));
  }
}

// Sends a call_end for an offer that did not become an ActiveCall, so there is no call queue to
// pass through. The count is taken before the first suspension, which lets close wait for this
// signal too.
QCoro::Task<void> sendEndOutsideCall(CallSignalLink& link, WorkCount& onTheirWay, AccountPtr account,
                                     FriendPtr contact, QByteArray payload) {
  const WorkCount::Held held(onTheirWay);
  try {
    QCoro::Task<QString> sending = link.sendSignal(std::move(account), std::move(contact), endKind,
                                                   std::move(payload), std::nullopt, std::nullopt);
    co_await std::move(sending);
  } catch (...) {
    relayLog(QStringLiteral("call_end not sent: ") + logType(std::current_exception()));
  }
}

}  // namespace

DirectCallService::DirectCallService(CallHost& host, CallSignalLink& link, Clock& clock,
                                     TurnFetch turnServers, CallMediaFactory media, CallTimings timings)
    : host_(host),
      link_(link),
      clock_(clock),
      turnServers_(std::move(turnServers)),
      media_(std::move(media)),
      timings_(timings) {
  link_.setSignalHandler([this](AccountPtr account, FriendPtr contact, const Inbound& inner) {
    onSignal(account, contact, inner);
  });
  hostListener_ = host_.addChangeListener([this] { checkAlive(); });
}

// Sends no call_end and writes no note; awaiting close beforehand does that. Here the callbacks
// and timers that capture this are stopped, the keys dropped and the media released.
DirectCallService::~DirectCallService() {
  link_.setSignalHandler({});
  host_.removeChangeListener(hostListener_);
  clearTimer_.cancel();
  if (!current_) return;
  // Steps still waiting see the call ended and stop.
  const CallPtr call = std::exchange(current_, nullptr);
  call->ended = true;
  call->current = false;
  call->ringTimer.cancel();
  call->connectTimer.cancel();
  call->reconnectTimer.cancel();
  call->key = SecretBytes();
  call->frameKeys.wipe();
  if (call->media) {
    call->media->listen({});
    // Not releaseMedia, which counts on a member of this object and could still be running after
    // it is gone.
    startDetached(closeCallMedia(std::move(call->media)), QStringLiteral("call media close"));
  }
}

std::optional<CallInfo> DirectCallService::call() const {
  if (!current_) return std::nullopt;
  return current_->info;
}

int DirectCallService::addListener(std::function<void()> listener) {
  const int id = nextListener_++;
  listeners_.emplace(id, std::move(listener));
  return id;
}

void DirectCallService::removeListener(int id) { listeners_.erase(id); }

// Walks over a copy, because a listener may add or remove listeners while it runs. One removed
// during the round is skipped; one added is first told at the next change.
void DirectCallService::notify() {
  const auto listeners = listeners_;
  for (const auto& [id, listener] : listeners) {
    if (listeners_.contains(id)) listener();
  }
}

bool DirectCallService::isCurrent(const CallPtr& call) const { return call && call == current_; }

// An ended call stays in current_ for display, so actions and signals ask here for one that still
// runs.
DirectCallService::CallPtr DirectCallService::live() const {
  return current_ && !current_->ended ? current_ : nullptr;
}

// Listeners run inside this call and may act on the service before it returns. A call that is no
// longer current changes silently.
void DirectCallService::change(const CallPtr& call, const CallInfoChange& change) {
  call->info = call->info.copyWith(change);
  if (isCurrent(call)) notify();
}

// Callers see to it that no call is running, so the one replaced is an ended one still on display.
// Clearing its flag keeps live() false for steps of it that wake later.
void DirectCallService::makeCurrent(CallPtr call) {
  clearTimer_.cancel();
  if (current_) current_->current = false;
  call->current = true;
  current_ = std::move(call);
  notify();
}

// Refuses before anything is created, so a refused start leaves the state untouched. Later
// failures are caught in place and end the call as failed instead of reaching the caller.
QCoro::Task<void> DirectCallService::startCall(AccountPtr account, FriendPtr contact, bool video) {
  if (live() || groupBusy_()) throw StateError(t(QStringLiteral("正在通话中")));
  if (host_.isLocalAccount(contact->sid)) throw StateError(t(QStringLiteral("不能呼叫本机的其他账号")));
  auto call = std::make_shared<ActiveCall>();
  call->startMs = clock_.nowMs();
  call->account = account;
  call->contact = contact;
  // The id is made here because the offer carries it inside and is also sent under it as message
  // id; onOffer drops an offer where the two differ.
  call->info = CallInfo{.callId = app::uuidV7(clock_.nowMs()),
                        .accountSid = account->sid(),
                        .peerSid = contact->sid,
                        .outgoing = true,
                        .phase = CallPhase::outgoing,
                        .speaker = video,
                        .video = video};
  makeCurrent(call);
  relayLog(callLine(call->info) + QStringLiteral(" -> ") + logSid(contact->sid) + QStringLiteral(": start") +
           (video ? QStringLiteral(" video") : QString()));
  QCoro::Task<void> placing = place(call);
  co_await std::move(placing);
}

// Makes the keys, fetches the servers, opens the media, creates the offer, turns encryption on and
// sends. After a hangup during a wait, the next live() check stops it; finish has cleaned up by
// then.
QCoro::Task<void> DirectCallService::place(CallPtr call) {
  const WorkCount::Held held(stepsUnderWay_);
  const CallInfo& info = call->info;
  try {
    call->key = freshCallKey();
    call->frameKeys = frameKeysOf(info.callId, call->key);
    QCoro::Task<QList<IceServer>> fetching = turnServers_(call->account);
    const QList<IceServer> servers = co_await std::move(fetching);
    if (!call->live()) co_return;
    openMedia(call);
    // An own reference, as finish moves call->media away while a step below may still be waiting
    // on the object.
    const std::shared_ptr<CallMedia> media = call->media;
    QCoro::Task<QString> offering = media->createOffer(servers, info.video);
    const QString sdp = co_await std::move(offering);
    if (!call->live()) co_return;
    // Done before the offer leaves, so the peer cannot answer before this side has its frame keys
    // in use.
    QCoro::Task<void> encrypting = media->enableEncryption(true, call->frameKeys);
    co_await std::move(encrypting);
    if (!call->live()) co_return;
    devicesReady(call);
    QByteArray payload =
        encodeCallOffer({.offer = {.call_id = info.callId,
                                   .key = SecretBytes::copyOf(call->key.view()),
                                   .sdp = sdp,
                                   .media = info.video ? QStringLiteral("video") : QStringLiteral("audio")}});
    call->offerSent = true;
    // The failure is held back until the payload is wiped, then passed to the outer handler;
    // jumping there directly would leave the key in the buffer.
    std::exception_ptr sendFailure;
    try {
      QCoro::Task<QString> sending =
          enqueue(call, offerKind, payload, info.callId, info.video ? PushKind::video : PushKind::voice);
      co_await std::move(sending);
    } catch (...) {
      sendFailure = std::current_exception();
    }
    // The offer holds the call key.
    models::wipeKey(&payload);
    if (sendFailure) std::rethrow_exception(sendFailure);
    if (!call->live()) co_return;
    relayLog(callLine(info) + QStringLiteral(": offer sent"));
    startTimer(call, &ActiveCall::ringTimer, timings_.outgoingRingMs,
               {.reason = CallEndReason::timeout, .send = true});
  } catch (...) {
    // The call ended during the wait and finish has recorded why; a late error must not replace
    // that.
    if (call->ended) co_return;
    relayLog(callLine(info) + QStringLiteral(": start failed: ") + logType(std::current_exception()));
    // A failed offer counts as unsent: with the flag down, finish sends no call_end for it.
    call->offerSent = false;
    finish(call, {.reason = CallEndReason::failed});
  }
}

// Does nothing unless an incoming call is ringing. The phase changes before the first suspension,
// so a second accept finds connecting and returns. The connect timer covers the whole way to
// connected media, the server fetch included.
QCoro::Task<void> DirectCallService::accept() {
  const CallPtr call = live();
  if (!call || call->info.outgoing || call->info.phase != CallPhase::ringing) co_return;
  call->ringTimer.cancel();
  change(call, {.phase = CallPhase::connecting});
  startTimer(call, &ActiveCall::connectTimer, timings_.connectMs,
             {.reason = CallEndReason::failed, .send = true});
  relayLog(callLine(call->info) + QStringLiteral(": accept"));
  QCoro::Task<void> answering = answer(call);
  co_await std::move(answering);
}

// The callee's counterpart of place. It is done once the answer is sent; the step to active comes
// from onMedia.
QCoro::Task<void> DirectCallService::answer(CallPtr call) {
  const WorkCount::Held held(stepsUnderWay_);
  const CallInfo& info = call->info;
  try {
    QCoro::Task<QList<IceServer>> fetching = turnServers_(call->account);
    const QList<IceServer> servers = co_await std::move(fetching);
    if (!call->live()) co_return;
    openMedia(call);
    const std::shared_ptr<CallMedia> media = call->media;
    QCoro::Task<QString> accepting =
        media->acceptOffer(servers, std::exchange(call->offerSdp, {}), info.video);
    const QString sdp = co_await std::move(accepting);
    if (!call->live()) co_return;
    QCoro::Task<void> encrypting = media->enableEncryption(false, call->frameKeys);
    co_await std::move(encrypting);
    if (!call->live()) co_return;
    devicesReady(call);
    QCoro::Task<QString> sending =
        enqueue(call, answerKind, encodeCallAnswer({.answer = {.call_id = info.callId, .sdp = sdp}}),
                std::nullopt, std::nullopt);
    co_await std::move(sending);
    relayLog(callLine(info) + QStringLiteral(": answer sent"));
  } catch (...) {
    if (call->ended) co_return;
    relayLog(callLine(info) + QStringLiteral(": accept failed: ") + logType(std::current_exception()));
    // Unlike after a failed start, the peer already knows this call and is waiting, so it is told.
    finish(call, {.reason = CallEndReason::failed, .send = true});
  }
}

QCoro::Task<void> DirectCallService::decline() {
  const CallPtr call = live();
  if (!call || call->info.outgoing || call->info.phase != CallPhase::ringing) co_return;
  finish(call, {.reason = CallEndReason::decline, .send = true});
}

// The phase picks the reason: an unanswered outgoing call is cancelled, a ringing one declined, a
// later one hung up.
QCoro::Task<void> DirectCallService::hangup() {
  const CallPtr call = live();
  if (!call) co_return;
  finish(call, {.reason = hangupReason(call->info.phase), .send = true});
}

void DirectCallService::setMuted(bool muted) {
  const CallPtr call = live();
  if (!call) return;
  change(call, {.muted = muted});
  if (call->media) call->media->setMuted(muted);
}

void DirectCallService::setSpeaker(bool on) {
  const CallPtr call = live();
  if (!call) return;
  change(call, {.speaker = on});
  if (call->media) call->media->setSpeaker(on);
}

void DirectCallService::setCamera(bool on) {
  const CallPtr call = live();
  if (!call || !call->info.video) return;
  // Stored before the checks below. Switched off while there is no media yet, the choice waits
  // here; devicesReady then gets cameraOn = true && false = false and turns the camera off.
  call->cameraWanted = on;
  if (!call->media || !call->info.cameraAvailable) return;
  change(call, {.cameraOn = on});
  call->media->setCamera(on);
}

void DirectCallService::switchCamera() {
  const CallPtr call = live();
  if (!call || !call->info.video || !call->media || !call->info.cameraAvailable) return;
  change(call, {.frontCamera = !call->info.frontCamera});
  call->media->switchCamera();
}

void DirectCallService::showVideo(QVideoSink* peer, QVideoSink* own) {
  // Kept beyond the call, since openMedia hands them to the media of later calls. They are raw
  // pointers and must stay valid until replaced.
  peerVideo_ = peer;
  ownVideo_ = own;
  const CallPtr call = live();
  if (call && call->media) call->media->showVideo(peer, own);
}

// Asks for connectedAt rather than the active phase, so a reconnecting call can move to a room
// too. One that has not connected yields none and goes on untouched.
std::optional<HandedOff> DirectCallService::handOff(const QString& callId, const QString& peerSid) {
  const CallPtr call = live();
  if (!call || call->info.callId != callId || call->contact->sid != peerSid || !call->info.connectedAt) {
    return std::nullopt;
  }
  const HandedOff handed{.muted = call->info.muted};
  relayLog(callLine(call->info) + QStringLiteral(": handed off to a room"));
  finish(call, {.reason = CallEndReason::hangup});
  return handed;
}

// Errors stop here, so a payload that does not decode costs that one signal and does not disturb
// the messaging engine. Other kinds are passed over.
void DirectCallService::onSignal(AccountPtr account, FriendPtr contact, const Inbound& inner) {
  try {
    if (inner.op == offerKind) {
      onOffer(account, contact, inner);
    } else if (inner.op == answerKind) {
      onAnswer(account, contact, inner);
    } else if (inner.op == endKind) {
      onEnd(account, contact, inner);
    }
  } catch (...) {
    relayLog(QStringLiteral("call signal ") + inner.op + QStringLiteral(" ignored: ") +
             logType(std::current_exception()));
  }
}

// seenOffers_ knows the ids met since the service was made; the account's log knows the recorded
// ones, because finish and logMissed use the call id as the entry's id.
bool DirectCallService::offerSeen(const models::SubAccount& account, const QString& callId) const {
  if (seenOffers_.contains(callId)) return true;
  return std::ranges::any_of(account.callLogs,
                             [&callId](const models::CallLog& log) { return log.id == callId; });
}

// Decides whether an offer is dropped, logged as missed, refused as busy, rung, or taken in place
// of our own crossing call. Friendship and duplicates are checked first, so those offers cause
// neither a note nor a reply.
void DirectCallService::onOffer(const AccountPtr& account, const FriendPtr& contact, const Inbound& inner) {
  // The offer's key is zero-filled when it goes out of scope, unless a call takes it.
  CallOffer offer = decodeCallOffer({.data = inner.payload});
  if (offer.call_id != inner.id) {
    relayLog(QStringLiteral("call_offer ignored: call_id is not the message id"));
    return;
  }
  const QString id8 = shortCallId(offer.call_id);
  if (!account->friends.contains(contact) || contact->demo) {
    relayLog(QStringLiteral("call_offer ") + id8 + QStringLiteral(" ignored: not a friend"));
    return;
  }
  // A repeated delivery, or a replay of an offer already recorded.
  if (offerSeen(*account, offer.call_id)) return;
  // Recorded before the decision below, so a second delivery adds no second note or busy reply.
  seenOffers_.insert(offer.call_id);

  const bool video = offer.media == u"video";
  const QString from = QStringLiteral("call ") + id8 + QStringLiteral(" from ") + logSid(contact->sid);
  // A timestamp ahead of our clock gives a negative age and counts as fresh. An age of 95500 ms,
  // if past the limit, is logged as 95s and the call does not ring.
  const qint64 age = clock_.nowMs() - inner.ts;
  if (age > timings_.offerFreshMs) {
    relayLog(from + QStringLiteral(": offer %1s old, missed").arg(age / 1000));
    logMissed(account, contact, offer.call_id, video, inner.ts);
    return;
  }
  const CallPtr running = live();
  if (!running && groupBusy_()) {
    relayLog(from + QStringLiteral(": busy in a group call"));
    sendBusy(account, contact, offer.call_id);
    logMissed(account, contact, offer.call_id, video, inner.ts);
    return;
  }
  if (!running) {
    ring(account, contact, std::move(offer), inner.ts);
    return;
  }
  // Both friends dialled each other: our call still waits for an answer, and this offer comes from
  // the friend it went to, on the same account.
  const bool crossed = running->info.outgoing && running->info.phase == CallPhase::outgoing &&
                       running->account == account && running->contact == contact;
  if (crossed) {
    // The side whose SID sorts first keeps its call; the other answers it.
    if (account->sid() <= contact->sid) return;
    // With SIDs A and B, A returned above and keeps its call, while B gets here, drops its own and
    // answers A's. Both settle on one call without asking each other.
    relayLog(callLine(running->info) + QStringLiteral(": both sides called, switching to ") + id8);
    // No note, since the talk goes on under the other id. The call_end names our id, which does
    // not match the call the friend kept, so onEnd ignores it there.
    finish(running, {.reason = CallEndReason::cancel, .send = true, .note = false, .push = false});
    ring(account, contact, std::move(offer), inner.ts);
    // Finds the call through live(), so ring must have made it current first.
    startDetached(accept(), QStringLiteral("call accept"));
    return;
  }
  relayLog(from + QStringLiteral(": busy"));
  sendBusy(account, contact, offer.call_id);
  logMissed(account, contact, offer.call_id, video, inner.ts);
}

// Takes the key out of the offer and makes the call current last, so that listeners see it with
// its keys, offer text and ring timer in place.
DirectCallService::CallPtr DirectCallService::ring(const AccountPtr& account, const FriendPtr& contact,
                                                   CallOffer offer, qint64 atMs) {
  auto call = std::make_shared<ActiveCall>();
  call->startMs = atMs;
  call->account = account;
  call->contact = contact;
  call->info = CallInfo{.callId = offer.call_id,
                        .accountSid = account->sid(),
                        .peerSid = contact->sid,
                        .outgoing = false,
                        .phase = CallPhase::ringing,
                        .video = offer.media == u"video"};
  call->key = std::move(offer.key);
  call->frameKeys = frameKeysOf(call->info.callId, call->key);
  call->offerSdp = offer.sdp;
  startTimer(call, &ActiveCall::ringTimer, timings_.incomingRingMs, {.reason = CallEndReason::timeout});
  relayLog(callLine(call->info) + QStringLiteral(" from ") + logSid(contact->sid) +
           QStringLiteral(": ringing") + (call->info.video ? QStringLiteral(" video") : QString()));
  makeCurrent(call);
  return call;
}

// For offers that did not ring, which have no ActiveCall for finish to record. The entry's id lets
// offerSeen recognise a later repeat.
void DirectCallService::logMissed(const AccountPtr& account, const FriendPtr& contact, const QString& callId,
                                  bool video, qint64 atMs) {
  host_.addCallNote(account, contact,
                    {.out = false, .video = video, .status = CallNoteStatus::missed, .ms = 0});
  host_.addCallLog(account, {.id = callId,
                             .peer = contact->sid,
                             .out = false,
                             .video = video,
                             .at = models::timeFromMilliseconds(atMs),
                             .result = CallResult::missed,
                             .ms = 0});
}

// Starts nothing once closing, as close may already have finished waiting for signals. A running
// call and its queue are not involved.
void DirectCallService::sendBusy(const AccountPtr& account, const FriendPtr& contact, const QString& callId) {
  if (closing_) return;
  QByteArray payload = encodeCallEnd({.end = {.call_id = callId, .reason = nameOf(CallEndReason::busy)}});
  startDetached(sendEndOutsideCall(link_, signalsOnTheirWay_, account, contact, std::move(payload)),
                QStringLiteral("call busy"));
}

// Compares the account and friend objects besides the id: knowing a call id is not enough, the
// signal must come from the friend the call is with. A null call does not match.
bool DirectCallService::matches(const CallPtr& call, const AccountPtr& account, const FriendPtr& contact,
                                const QString& callId) const {
  return call && call->info.callId == callId && call->account == account && call->contact == contact;
}

// Valid while our call is still outgoing. The phase moves to connecting at once, so a repeated
// answer fails the check and is ignored.
void DirectCallService::onAnswer(const AccountPtr& account, const FriendPtr& contact, const Inbound& inner) {
  const CallAnswer answer = decodeCallAnswer({.data = inner.payload});
  const CallPtr call = live();
  if (!matches(call, account, contact, answer.call_id) || !call->info.outgoing ||
      call->info.phase != CallPhase::outgoing) {
    relayLog(QStringLiteral("call_answer ") + shortCallId(answer.call_id) +
             QStringLiteral(" ignored: no matching outgoing call"));
    return;
  }
  // Without media no offer was made yet, so there is nothing to apply an answer to.
  if (!call->media) return;
  call->ringTimer.cancel();
  change(call, {.phase = CallPhase::connecting});
  startTimer(call, &ActiveCall::connectTimer, timings_.connectMs,
             {.reason = CallEndReason::failed, .send = true});
  relayLog(callLine(call->info) + QStringLiteral(": answered"));
  startDetached(applyAnswer(call, answer.sdp), QStringLiteral("call apply answer"));
}

// Success changes no state here, as the connection reports itself through onMedia.
QCoro::Task<void> DirectCallService::applyAnswer(CallPtr call, QString sdp) {
  const WorkCount::Held held(stepsUnderWay_);
  const std::shared_ptr<CallMedia> media = call->media;
  try {
    QCoro::Task<void> applying = media->applyAnswer(std::move(sdp));
    co_await std::move(applying);
  } catch (...) {
    if (call->ended) co_return;
    relayLog(callLine(call->info) + QStringLiteral(": apply answer failed: ") +
             logType(std::current_exception()));
    finish(call, {.reason = CallEndReason::failed, .send = true});
  }
}

// The peer's reason is taken over: busy on our outgoing call gives the busy note, and an unknown
// name becomes failed. An end for a call that is already over here is dropped.
void DirectCallService::onEnd(const AccountPtr& account, const FriendPtr& contact, const Inbound& inner) {
  const CallEnd end = decodeCallEnd({.data = inner.payload});
  const CallPtr call = live();
  if (!matches(call, account, contact, end.call_id)) return;
  const CallEndReason reason = callEndReasonNamed(end.reason);
  relayLog(callLine(call->info) + QStringLiteral(": ended by peer: ") + nameOf(reason));
  finish(call, {.reason = reason});
}

void DirectCallService::openMedia(const CallPtr& call) {
  call->media = media_();
  // The call owns the media and the media holds these listeners; a strong pointer would close a
  // cycle and keep both alive.
  const std::weak_ptr<ActiveCall> weak = call;
  CallMediaEvents events{.state =
                             [this, weak](MediaState state) {
                               if (const CallPtr held = weak.lock()) onMedia(held, state);
                             },
                         .peerVideo = {},
                         .devices =
                             [this, weak] {
                               const CallPtr held = weak.lock();
                               if (held && held->live() && held->media) devicesReady(held);
                             }};
  if (call->info.video) {
    events.peerVideo = [this, weak](bool on) {
      const CallPtr held = weak.lock();
      if (held && held->live()) change(held, {.peerVideo = on});
    };
  }
  // Listeners and sinks are in place before the first offer or answer step, so no early report is
  // missed.
  call->media->listen(std::move(events));
  call->media->showVideo(peerVideo_, ownVideo_);
}

// Turns media states into phases: connecting becomes active, active and reconnecting alternate as
// the link drops and returns, and failed or closed ends the call.
void DirectCallService::onMedia(const CallPtr& call, MediaState state) {
  if (!call->live()) return;
  const QString line = callLine(call->info);
  switch (state) {
    case MediaState::connected:
      call->connectTimer.cancel();
      call->reconnectTimer.cancel();
      if (call->info.phase == CallPhase::connecting) {
        relayLog(line + QStringLiteral(": active"));
        const bool video = call->info.video;
        // connectedAt is set in this branch alone, so a reconnect does not restart the talk time.
        // For a voice call the empty speaker value keeps the user's choice.
        change(call, {.phase = CallPhase::active,
                      .connectedAt = models::timeFromMilliseconds(clock_.nowMs()),
                      .speaker = video ? std::optional<bool>(true) : std::nullopt});
        host_.buzz();
        if (video) call->media->setSpeaker(true);
      } else if (call->info.phase == CallPhase::reconnecting) {
        relayLog(line + QStringLiteral(": reconnected"));
        change(call, {.phase = CallPhase::active});
      }
      return;
    case MediaState::disconnected:
      // While connecting, the connect timer is already running and decides the outcome.
      if (call->info.phase != CallPhase::active) return;
      relayLog(line + QStringLiteral(": media disconnected"));
      change(call, {.phase = CallPhase::reconnecting});
      startTimer(call, &ActiveCall::reconnectTimer, timings_.reconnectMs,
                 {.reason = CallEndReason::failed, .send = true});
      return;
    case MediaState::failed:
    case MediaState::closed:
      relayLog(line + QStringLiteral(": media ") + QString::fromLatin1(models::enumText(state)));
      // Closing the media ourselves does not lead back here, as finish removes the listeners
      // first.
      finish(call, {.reason = CallEndReason::failed, .send = true});
      return;
    case MediaState::connecting:
      return;
  }
}

// The call goes on with whatever devices the media could open, or still
// has after one failed mid-call.
void DirectCallService::devicesReady(const CallPtr& call) {
  const std::optional<CaptureProblem> problem = call->media->microphoneProblem();
  if (problem && problem != call->info.microphone) {
    relayLog(callLine(call->info) + QStringLiteral(": microphone unavailable"));
    change(call, {.microphone = problem});
  }
  if (!call->info.video) return;
  const bool available = call->media->hasCameraTrack();
  if (!available) relayLog(callLine(call->info) + QStringLiteral(": camera unavailable"));
  // A camera lost mid-call turns both flags off, while cameraWanted keeps the user's choice.
  change(call, {.cameraOn = available && call->cameraWanted, .cameraAvailable = available});
  if (available && !call->cameraWanted) call->media->setCamera(false);
}

// slot names the timer member to set. The callback holds the call weakly, so a pending timer does
// not keep it alive, and finish returns early if the call has ended.
void DirectCallService::startTimer(const CallPtr& call, Timer ActiveCall::*slot, qint64 delayMs, Finish how) {
  const std::weak_ptr<ActiveCall> weak = call;
  (*call).*slot = clock_.startTimer(delayMs, [this, weak, how] {
    if (const CallPtr held = weak.lock()) finish(held, how);
  });
}

// Ends a running call, whether the user, the peer, a timer, the media or a removal is the cause.
// Cleanup, call_end and records come first, the ended phase is published last.
void DirectCallService::finish(const CallPtr& call, Finish how) {
  if (call->ended) return;
  // Set before the rest, so that a second ending is turned away and steps that wake later stop at
  // live().
  call->ended = true;
  call->ringTimer.cancel();
  call->connectTimer.cancel();
  call->reconnectTimer.cancel();
  if (call->media) {
    // Silenced before closing, or its closed report would come back into onMedia.
    call->media->listen({});
    startDetached(releaseMedia(std::move(call->media)), QStringLiteral("call media close"));
  }
  call->key = SecretBytes();
  call->frameKeys.wipe();
  call->offerSdp.clear();

  const CallInfo& info = call->info;
  const bool connected = info.connectedAt.has_value();
  // Connected at 10000 and ended at 75500 gives 65500 ms, which the note shows as 1:05; a call
  // that did not connect has 0.
  const std::int64_t talkMs = connected ? clock_.nowMs() - models::unixMilliseconds(*info.connectedAt) : 0;
  // For an incoming call the peer's offer proves that it knows the call. For our own, that takes
  // an offer at least handed to the queue.
  if (how.send && (!info.outgoing || call->offerSent)) {
    QByteArray payload = encodeCallEnd(
        {.end = {.call_id = info.callId, .reason = nameOf(how.reason), .duration_ms = wireDuration(talkMs)}});
    // A push goes along when our own call ends unanswered, as the offer may still be ringing at
    // the friend's.
    const bool unanswered = how.push && info.outgoing && !connected;
    startDetached(sendEnd(call, std::move(payload), unanswered ? std::optional(PushKind::end) : std::nullopt),
                  QStringLiteral("call end"));
  }
  // The sockets stayed open only for the call.
  if (host_.inBackground() && !groupBusy_()) startDetached(link_.suspend(), QStringLiteral("call suspend"));
  relayLog(callLine(info) + QStringLiteral(": ended ") + nameOf(how.reason));
  if (how.note) {
    const CallOutcome outcome = callOutcomeOf(how.reason, connected, info.outgoing);
    const std::int64_t ms = connected ? talkMs : 0;
    host_.addCallNote(call->account, call->contact,
                      {.out = info.outgoing, .video = info.video, .status = outcome.note, .ms = ms});
    host_.addCallLog(call->account, {.id = info.callId,
                                     .peer = call->contact->sid,
                                     .out = info.outgoing,
                                     .video = info.video,
                                     .at = models::timeFromMilliseconds(call->startMs),
                                     .result = outcome.log,
                                     .ms = ms});
  }
  // Comes after the note and log entry, so a listener that reacts to the ended phase finds them
  // written.
  change(call, {.phase = CallPhase::ended, .endReason = how.reason});
  const std::weak_ptr<ActiveCall> weak = call;
  // Keeps the ended call readable for clearMs. If another call has become current meanwhile, the
  // check leaves that one alone.
  clearTimer_ = clock_.startTimer(timings_.clearMs, [this, weak] {
    const CallPtr held = weak.lock();
    if (!held || held != current_) return;
    held->current = false;
    current_.reset();
    notify();
  });
}

// Counted as a step, so that close also waits for the media to be released.
QCoro::Task<void> DirectCallService::releaseMedia(std::shared_ptr<CallMedia> media) {
  const WorkCount::Held held(stepsUnderWay_);
  co_await closeCallMedia(std::move(media));
}

// Passes signals through the call's own queue, which keeps a call_end behind its offer, and
// returns the message id. Once closing_ is set it throws, and callers must handle that.
QCoro::Task<QString> DirectCallService::enqueue(CallPtr call, QString kind, QByteArray payload,
                                                std::optional<QString> id, std::optional<PushKind> push) {
  if (closing_) throw StateError(QStringLiteral("the call service is closing"));
  // Counted from the queue on: a call_end queued behind the offer still goes.
  const WorkCount::Held held(signalsOnTheirWay_);
  CallSignalLink* link = &link_;
  // Holds the call strongly, as a call_end may still wait in the queue after current_ was cleared.
  auto send = [link, call, kind = std::move(kind), payload = std::move(payload), id = std::move(id), push]() {
    return link->sendSignal(call->account, call->contact, kind, payload, id, push);
  };
  QCoro::Task<QString> queued = call->sends.run(std::move(send));
  co_return co_await std::move(queued);
}

// A failed send is logged and goes no further: the call has already ended on this side.
QCoro::Task<void> DirectCallService::sendEnd(CallPtr call, QByteArray payload, std::optional<PushKind> push) {
  try {
    QCoro::Task<QString> sending = enqueue(call, endKind, std::move(payload), std::nullopt, push);
    co_await std::move(sending);
  } catch (...) {
    relayLog(callLine(call->info) + QStringLiteral(": call_end not sent: ") +
             logType(std::current_exception()));
  }
}

QCoro::Task<void> DirectCallService::close() {
  // A call still live at exit ends as hanging up ends it: the peer is told
  // and the note and call log entry are written.
  if (const CallPtr call = live()) finish(call, {.reason = hangupReason(call->info.phase), .send = true});
  // Set after finish, because enqueue refuses signals from here on and the final call_end must be
  // queued before that.
  closing_ = true;
  // A TURN fetch or media step still waiting would resume on a destroyed
  // state; the ended call makes each stop once it resumes.
  co_await stepsUnderWay_.drained();
  // Covers the call_end queued above as well as busy replies still being sent.
  co_await signalsOnTheirWay_.drained();
}

// Runs on host changes and ends the call once its account is gone or the friend was removed or
// blocked. The peer is still told.
void DirectCallService::checkAlive() {
  const CallPtr call = live();
  if (!call) return;
  const bool gone = !host_.holdsAccount(call->account) || !call->account->friends.contains(call->contact) ||
                    call->account->isBlocked(call->contact->sid);
  if (!gone) return;
  relayLog(callLine(call->info) + QStringLiteral(": account or friend removed"));
  // Written without note or log entry, as the chat or account they belong to is gone or blocked.
  finish(call, {.reason = hangupReason(call->info.phase), .send = true, .note = false});
}

}  // namespace velaro::app::calls
