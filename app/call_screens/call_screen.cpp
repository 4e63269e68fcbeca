/*
 * Runs the page of a 1:1 call from the service's snapshot. Service changes enter through
 * onChanged(), which copies the call into view_, starts or stops the timers and ends in rebuild(),
 * where the derived fields are filled and changed() is emitted. Most buttons go the other way
 * through run(), which lets one action through at a time and shows its failure. Coroutines that
 * touch the page after a wait check a QPointer first, because the page may be destroyed meanwhile.
 * Once closing_ is set, service changes are ignored.
 */
#include "call_screens/call_screen.h"

#include "call_screens/call_guards.h"
#include "call_screens/call_parties.h"
#include "call_screens/call_rules.h"
#include "call_screens/call_texts.h"
#include "chat/avatar_map.h"
#include "chat/avatars.h"
#include "l10n/localisation.h"
#include "network/error_text.h"
#include "runtime/detached.h"
#include "ui/feedback.h"

namespace velaro::app::calls {
namespace {

constexpr qint64 kCallScreenCloseMs = 3000;
constexpr qint64 kCallScreenTickMs = 1000;

// Wraps a plain setter as a task, so that run() treats it like the asynchronous actions: a
// throwing step surfaces at the co_await there. The step is taken by value and so lives in the
// coroutine's own frame.
QCoro::Task<void> callScreenStep(std::function<void()> step) {
  step();
  co_return;
}

QString callScreenFailure(const QString& key, const std::exception_ptr& failure) {
  return t(key, {{QStringLiteral("p0"), errorText(failure)}});
}

}  // namespace

CallScreen::CallScreen(CallScreenServices services, FriendPtr contact, CallStart start, QObject* parent)
    : CallPage(services.clock, services.mediaDevices, parent), services_(services), contact_(std::move(contact)) {
  listener_ = services_.calls.addListener([this] { onChanged(); });
  AppState& state = services_.state;
  deviceSync_.emplace(services_.calls, services_.device,
                      [&state](const QString& accountSid) { return callRingtoneOf(state, accountSid); });
  view_.info = services_.calls.call();
  // Must be set before the first onChanged(): with no call and no start under way, that would
  // close the page at once.
  starting_ = static_cast<bool>(start);
  rebuild();
  whenShown([this, start = std::move(start)] {
    if (start) startDetached(startCall(start), QStringLiteral("call start"));
    onChanged();
  });
}

CallScreen::~CallScreen() {
  // The listener captures this, so it has to go before the page does. The null sinks then take
  // back the outputs syncVideo() handed over.
  services_.calls.removeListener(listener_);
  if (showingVideo_) services_.calls.showVideo(nullptr, nullptr);
}

QString CallScreen::phase() const {
  // Without a call the page reads as "outgoing", which fits the time before its own call is
  // placed.
  const std::string_view name = models::enumText(view_.info ? view_.info->phase : CallPhase::outgoing);
  return QString::fromLatin1(name.data(), static_cast<qsizetype>(name.size()));
}

QVariantMap CallScreen::avatar() const {
  if (contact_) return avatarMap(chat::friendAvatar(*contact_));
  return avatarMap(chat::AvatarFace{.seed = view_.info ? view_.info->peerSid : QString(), .label = view_.name});
}

bool CallScreen::ringing() const { return callStillRinging(view_.info); }

QCoro::Task<void> CallScreen::startCall(CallStart start) {
  QPointer<CallScreen> self(this);
  // Taken before the first wait, since services_ cannot be reached once the page is gone, while a
  // failure of start() is still reported through ui.
  UiHost& ui = services_.ui;
  CallService& calls = services_.calls;
  const bool granted = co_await micGranted(services_.state);
  if (!self) co_return;
  if (!granted) {
    showMicRefused(ui);
    close();
    starting_ = false;
    onChanged();
    co_return;
  }
  // The user hung up during the microphone question, so the call is not placed at all.
  if (startCancelled_) {
    close();
    starting_ = false;
    onChanged();
    co_return;
  }
  try {
    co_await start();
    // While start() was running, hangup() found no call and could only set startCancelled_; the
    // call that now exists is ended here.
    if (self && startCancelled_) co_await calls.hangup();
  } catch (...) {
    // A refusal of the service shows its own reason, any other failure the network-aware text.
    showSnack(ui, callScreenFailure(QStringLiteral("呼叫失败：{p0}"), std::current_exception()));
    if (self) close();
  }
  if (!self) co_return;
  starting_ = false;
  onChanged();
}

void CallScreen::onChanged() {
  if (closing_) return;
  const std::optional<CallInfo> call = services_.calls.call();
  if (!call) {
    // A call that was shown and has vanished closes the page right away, without the delay of an
    // ended one. If none was shown yet, the page stays open while its own start is under way.
    if (view_.info || (!starting_ && !startCancelled_)) close();
    view_.info.reset();
    return;
  }
  view_.info = call;
  // A call in any other phase withdraws a pending close, for instance when a new call follows
  // within the three seconds after the last one ended.
  if (call->phase != CallPhase::ended) closeTimer_.cancel();
  syncVideo();
  const bool running = call->phase == CallPhase::active || call->phase == CallPhase::reconnecting;
  // The status text depends on the current time, so a running call is rebuilt every second even
  // when the service reports nothing. The isActive() check keeps further changes from starting the
  // ticker anew.
  if (!ticker_.isActive() && running) ticker_ = services_.clock.startRepeating(kCallScreenTickMs, [this] { rebuild(); });
  if (call->phase == CallPhase::ended) {
    ticker_.cancel();
    // Further changes to the ended call do not restart the countdown: a change after 2 seconds
    // still leaves 1 second until the close.
    if (!closeTimer_.isActive()) closeTimer_ = services_.clock.startTimer(kCallScreenCloseMs, [this] { close(); });
  }
  rebuild();
}

void CallScreen::rebuild() {
  const std::optional<CallInfo>& call = view_.info;
  // Looked up only while no contact is known; a miss is tried again on the next rebuild, and a
  // contact once found is kept.
  if (!contact_ && call) contact_ = callPeer(services_.state, call->accountSid, call->peerSid);
  view_.contact = contact_;
  view_.name = contact_ ? contact_->displayName(t(QStringLiteral("未知用户"))) : t(QStringLiteral("未知用户"));
  view_.status = callStatusText(call, services_.clock.nowMs());
  const bool ready = peerSink_ && ownSink_;
  view_.showRemote = call && call->peerVideo && ready;
  view_.showLocal = call && call->cameraOn && ready;
  view_.canMinimize = canMinimizeCall(call);
  view_.canAdd = canAddToCall(call, services_.state.groupCalls() != nullptr);
  syncSpeakerButton();
  emit changed();
}

void CallScreen::close(bool minimized) {
  // The first close wins and closeRequested is emitted once. After minimize() has sent true, a
  // later close cannot follow with false.
  if (closing_) return;
  closing_ = true;
  ticker_.cancel();
  closeTimer_.cancel();
  emit closeRequested(minimized);
}

void CallScreen::syncVideo() {
  // Hands the sinks over once, when the call has video and both are set. It runs from onChanged()
  // and from setVideoSinks(), because either the call or the view may be ready first.
  if (!view_.info || !view_.info->video || !peerSink_ || !ownSink_ || showingVideo_) return;
  showingVideo_ = true;
  services_.calls.showVideo(peerSink_, ownSink_);
}

void CallScreen::setVideoSinks(QVideoSink* peer, QVideoSink* own) {
  peerSink_ = peer;
  ownSink_ = own;
  // Sinks already handed over are replaced directly, null ones included; syncVideo() below then
  // returns early, so the service is not told twice.
  if (showingVideo_) services_.calls.showVideo(peer, own);
  syncVideo();
  rebuild();
}

QCoro::Task<void> CallScreen::run(std::function<QCoro::Task<void>()> action, QString failure) {
  // A press during a running action is dropped, not queued. The flag is set before the action
  // starts, so a second press already sees it.
  if (view_.busy) co_return;
  QPointer<CallScreen> self(this);
  UiHost& ui = services_.ui;
  view_.busy = true;
  emit changed();
  try {
    co_await action();
  } catch (...) {
    if (self) showSnack(ui, callScreenFailure(failure, std::current_exception()));
  }
  if (!self) co_return;
  view_.busy = false;
  rebuild();
}

void CallScreen::accept() {
  startDetached(
      run([this] { return acceptWithMicPermission(services_.state, services_.ui, services_.calls, this); },
          QStringLiteral("接听失败：{p0}")),
      QStringLiteral("call accept"));
}

void CallScreen::decline() {
  CallService& calls = services_.calls;
  startDetached(run([&calls] { return calls.decline(); }, QStringLiteral("拒绝失败：{p0}")),
                QStringLiteral("call decline"));
}

void CallScreen::hangup() {
  CallService& calls = services_.calls;
  // With no call to end yet, the flag tells startCall() either not to place the call or to hang it
  // up once placed.
  if (!calls.call()) {
    startCancelled_ = true;
    close();
    return;
  }
  startDetached(run([&calls] { return calls.hangup(); }, QStringLiteral("挂断失败：{p0}")),
                QStringLiteral("call hang-up"));
}

void CallScreen::setMuted(bool muted) {
  CallService& calls = services_.calls;
  startDetached(run([&calls, muted] { return callScreenStep([&calls, muted] { calls.setMuted(muted); }); },
                    QStringLiteral("操作失败：{p0}")),
                QStringLiteral("call mute"));
}

void CallScreen::setCamera(bool on) {
  CallService& calls = services_.calls;
  startDetached(run([&calls, on] { return callScreenStep([&calls, on] { calls.setCamera(on); }); },
                    QStringLiteral("操作失败：{p0}")),
                QStringLiteral("call camera"));
}

void CallScreen::switchCamera() {
  CallService& calls = services_.calls;
  startDetached(run([&calls] { return callScreenStep([&calls] { calls.switchCamera(); }); },
                    QStringLiteral("操作失败：{p0}")),
                QStringLiteral("call camera switch"));
}

void CallScreen::setSpeaker(bool on) { startDetached(switchSpeaker(on), QStringLiteral("call speaker")); }

// Serves both setSpeaker() and the speaker button, so a switch from either is dropped while
// another action is busy.
QCoro::Task<void> CallScreen::switchSpeaker(bool on) {
  CallService& calls = services_.calls;
  return run([&calls, on] { return callScreenStep([&calls, on] { calls.setSpeaker(on); }); },
             QStringLiteral("操作失败：{p0}"));
}

void CallScreen::minimize() {
  if (closing_) return;
  if (deviceSync_) deviceSync_->minimize();
  close(true);
}

void CallScreen::addMembers() {
  if (!view_.info || !view_.canAdd) return;
  startDetached(pickMembers(), QStringLiteral("call add members"));
}

QCoro::Task<void> CallScreen::pickMembers() {
  // A copy, because view_.info can change or be reset while the picker is open.
  const CallInfo call = *view_.info;
  AccountPtr account = callAccount(services_.state, call.accountSid);
  FriendPtr peer = contact_;
  if (!services_.state.groupCalls() || !account || !peer) co_return;
  const AppState& state = services_.state;
  const QList<FriendPtr> candidates =
      callAddCandidates(*account, call.peerSid, [&state](const QString& sid) { return state.isLocalAccount(sid); });
  QStringList sids;
  for (const FriendPtr& candidate : candidates) sids.append(candidate->sid);
  const QString unknown = t(QStringLiteral("未知用户"));
  // Captures by value, so the names can still be resolved if the picker calls this after the
  // coroutine has ended.
  RoomCallPages::NameOf nameOf = [peer, candidates, unknown](const QString& sid) {
    if (sid == peer->sid) return peer->displayName(unknown);
    for (const FriendPtr& candidate : candidates) {
      if (candidate->sid == sid) return candidate->displayName(unknown);
    }
    return unknown;
  };
  QPointer<CallScreen> self(this);
  RoomCallPages& rooms = services_.rooms;
  UiHost& ui = services_.ui;
  auto picking = rooms.pick(sids, {call.peerSid}, std::move(nameOf));
  const std::optional<QStringList> picked = co_await picking;
  if (!self || !picked || picked->isEmpty()) co_return;
  // The 2 are the user and the peer, who are not among the picked. In a video call 7 picked make 9
  // and pass, 8 make 10 and are refused.
  if (const std::optional<QString> refusal = roomTooLarge(picked->size() + 2, call.video)) {
    showSnack(ui, *refusal);
    co_return;
  }
  // The peer comes first, then the picked in the candidates' order, not the order of ticking. A
  // picked SID that is no candidate is left out.
  QList<FriendPtr> members{peer};
  for (const FriendPtr& candidate : candidates) {
    if (picked->contains(candidate->sid)) members.append(candidate);
  }
  rooms.open(account, members, call.video, RoomUpgrade{.callId = call.callId, .peerSid = call.peerSid});
}

bool CallScreen::back() {
  // Asks the service directly instead of view_, so the answer fits the call as it is now.
  const std::optional<QString> refusal = callBackRefusal(services_.calls.call(), starting_);
  if (refusal) showSnack(services_.ui, *refusal);
  return !refusal;
}

void CallScreen::setAppActive(bool active) {
  const std::optional<CallInfo> call = services_.calls.call();
  if (!call || !call->video || call->phase == CallPhase::ended) return;
  if (!active && call->cameraOn) {
    // Remembers that the page switched the camera off. A camera the user had off stays off on
    // return, since the flag was not set. The service is called directly, so a busy action cannot
    // swallow the pause.
    cameraPaused_ = true;
    services_.calls.setCamera(false);
  } else if (active && cameraPaused_) {
    cameraPaused_ = false;
    services_.calls.setCamera(true);
  }
}

}  // namespace velaro::app::calls

#include "moc_call_screen.cpp"
