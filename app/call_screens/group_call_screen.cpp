/*
 * Drives the page of a group call from the call service's snapshots. Each notice from the service
 * goes through onChanged, which stores the snapshot, then brings the device's ringing and in-call
 * state, the tiles and the video outputs into line with it. User actions go to the service as
 * detached tasks, and their effect comes back as another notice. Closing happens once: closing_
 * stops later updates, and minimized_ tells the destructor to leave the device in its call state.
 * Code after an await must check that the page still exists.
 */
#include "call_screens/group_call_screen.h"

#include "call_screens/call_guards.h"
#include "call_screens/call_parties.h"
#include "call_screens/call_rules.h"
#include "call_screens/group_call_rules.h"
#include "l10n/localisation.h"
#include "runtime/detached.h"
#include "runtime/errors.h"
#include "ui/feedback.h"

namespace velaro::app::calls {
namespace {

// Awaits a step and turns any exception into a notice, so that none leaves a detached task. The
// step is taken by value, which keeps it alive in this coroutine. If the page has gone meanwhile,
// the failure is dropped silently.
QCoro::Task<void> groupCallFailing(UiHost& ui, QPointer<QObject> page, QCoro::Task<void> step) {
  try {
    co_await std::move(step);
  } catch (...) {
    if (page) showSnack(ui, t(QStringLiteral("通话连接失败")));
  }
}

}  // namespace

GroupCallScreen::GroupCallScreen(GroupCallScreenServices services, GroupCallStart start, QObject* parent)
    : CallPage(services.clock, services.mediaDevices, parent), services_(services), tiles_(this) {
  listener_ = services_.calls.addListener([this] { onChanged(); });
  info_ = services_.calls.call();
  // Set before the page is shown: until the start has made a call there is no snapshot, and
  // onChanged would close the page.
  starting_ = static_cast<bool>(start);
  rebuild();
  whenShown([this, start = std::move(start)] {
    // begin takes its own copy of start, so the coroutine does not depend on this lambda staying
    // alive.
    if (start) startDetached(begin(start), QStringLiteral("gcall start"));
    onChanged();
  });
}

GroupCallScreen::~GroupCallScreen() {
  // Removed first, so that nothing the steps below set off calls back into a page being destroyed.
  services_.calls.removeListener(listener_);
  // Takes every output still in use off its stream, since the sinks belong to tiles that go with
  // the page.
  for (auto shown = shown_.cbegin(); shown != shown_.cend(); ++shown) {
    if (shown.value() == kOwnTileKey) {
      services_.calls.showOwnVideo(nullptr);
    } else {
      services_.calls.showVideo(shown.value(), nullptr);
    }
  }
  if (ringing_) startDetached(services_.device.stopRinging(), QStringLiteral("call device"));
  // A minimised call goes on without its page, so the device stays in call.
  if (inCall_ && !minimized_) startDetached(services_.device.setInCall(false, false), QStringLiteral("call device"));
}

QString GroupCallScreen::phase() const {
  if (!info_) return {};
  switch (info_->phase) {
    case GroupCallPhase::ringing: return QStringLiteral("ringing");
    case GroupCallPhase::joining: return QStringLiteral("joining");
    case GroupCallPhase::active: return QStringLiteral("active");
    case GroupCallPhase::ended: return QStringLiteral("ended");
  }
  return {};
}

QString GroupCallScreen::title() const {
  if (!info_) return t(QStringLiteral("正在连接…"));
  return groupCallTitle(*info_, place(), inviterName());
}

QString GroupCallScreen::place() const { return info_ ? groupCallPlace(services_.state, *info_) : QString(); }

QString GroupCallScreen::inviterName() const { return info_ ? nameOf(info_->inviter) : QString(); }

QString GroupCallScreen::nameOf(const std::optional<QString>& sid) const {
  return info_ ? groupCallName(services_.state, *info_, sid) : QString();
}

// Asks for the microphone, then runs the start. The references are taken up front because the page
// may be destroyed during either await. After a refusal or an error the page is already closing,
// so the final onChanged returns at once.
QCoro::Task<void> GroupCallScreen::begin(GroupCallStart start) {
  QPointer<GroupCallScreen> self(this);
  UiHost& ui = services_.ui;
  GroupCallService& calls = services_.calls;
  const bool granted = co_await micGranted(services_.state);
  if (!self) co_return;
  if (!granted) {
    showMicRefused(ui);
    // A hang-up while the permission was being asked for leaves the start undone.
    close();
  } else if (!startCancelled_) {
    try {
      co_await start();
      if (self && startCancelled_) co_await calls.hangup();
    } catch (const StateError& refused) {
      if (self) showSnack(ui, t(refused.message()));
      if (self) close();
    } catch (...) {
      if (self) showSnack(ui, t(QStringLiteral("通话连接失败")));
      if (self) close();
    }
  }
  if (!self) co_return;
  starting_ = false;
  onChanged();
}

void GroupCallScreen::onChanged() {
  if (closing_) return;
  const std::optional<GroupCallInfo> call = services_.calls.call();
  // The last snapshot is kept when the service has no call any more, so the texts stay readable
  // while the page closes.
  if (call) info_ = call;
  if (!call && !starting_) {
    close();
    return;
  }
  syncDevice();
  rebuild();
  syncVideo();
}

void GroupCallScreen::syncDevice() {
  const bool ringingNow = info_ && info_->phase == GroupCallPhase::ringing;
  // Acts only when ringing begins or ends; other notices during the ringing would otherwise start
  // the ringtone again.
  if (ringingNow != ringing_) {
    ringing_ = ringingNow;
    if (ringingNow) {
      startDetached(services_.device.startRinging(callRingtoneOf(services_.state, info_->accountSid)),
                    QStringLiteral("call device"));
    } else {
      startDetached(services_.device.stopRinging(), QStringLiteral("call device"));
    }
  }
  // inCall_ is not reset, so the device is set up once, on the first active snapshot, and a
  // reconnect or a new member does not repeat it.
  if (info_ && info_->phase == GroupCallPhase::active && !inCall_) {
    inCall_ = true;
    startDetached(services_.device.setInCall(true, !info_->video), QStringLiteral("call device"));
  }
}

void GroupCallScreen::rebuild() {
  QList<GroupCallTile> rows;
  if (info_) {
    // The user's own tile comes first and is built from the call itself, as members does not hold
    // the user.
    rows.append({.key = kOwnTileKey,
                 .sid = info_->accountSid,
                 .name = t(QStringLiteral("我")),
                 .mirror = true,
                 .showsVideo = info_->video && info_->cameraOn && services_.calls.hasLocalVideo() &&
                               sinks_.value(kOwnTileKey)});
    for (const GroupCallMember& member : info_->members) {
      rows.append({.key = member.pid,
                   .sid = member.sid.value_or(member.pid),
                   .name = nameOf(member.sid),
                   .mirror = false,
                   .showsVideo = info_->video && member.stream.has_value() && sinks_.value(member.pid)});
    }
  }
  tiles_.setRows(std::move(rows));
  syncSpeakerButton();
  if (members_ && info_) {
    const AppState& state = services_.state;
    members_->update(*info_, groupCallRoster(*info_, [&state](const QString& sid) { return state.isLocalAccount(sid); }),
                     [this](const QString& sid) { return nameOf(sid); });
  }
  emit changed();
}

// Each tile's output shows its seat's stream, the own tile the camera; a
// stream that went or changed is taken off its old output first.
void GroupCallScreen::syncVideo() {
  // Maps each tile to the stream it should show. The own tile has no stream ID, so its key doubles
  // as the value, which the loops below use to tell the camera from a member's stream.
  QHash<QString, QString> wanted;
  if (info_ && info_->video && services_.calls.hasLocalVideo() && sinks_.value(kOwnTileKey)) {
    wanted.insert(kOwnTileKey, kOwnTileKey);
  }
  if (info_) {
    for (const GroupCallMember& member : info_->members) {
      if (member.stream && sinks_.value(member.pid)) wanted.insert(member.pid, *member.stream);
    }
  }
  for (auto shown = shown_.cbegin(); shown != shown_.cend(); ++shown) {
    // When a seat goes from stream s1 to s2, this loop clears s1 and the next one attaches s2; an
    // unchanged pair is skipped in both, so its picture is not interrupted.
    if (wanted.value(shown.key()) == shown.value()) continue;
    if (shown.value() == kOwnTileKey) {
      services_.calls.showOwnVideo(nullptr);
    } else {
      services_.calls.showVideo(shown.value(), nullptr);
    }
  }
  for (auto want = wanted.cbegin(); want != wanted.cend(); ++want) {
    if (shown_.value(want.key()) == want.value()) continue;
    QVideoSink* sink = sinks_.value(want.key());
    if (want.value() == kOwnTileKey) {
      services_.calls.showOwnVideo(sink);
    } else {
      services_.calls.showVideo(want.value(), sink);
    }
  }
  shown_ = wanted;
}

void GroupCallScreen::setTileSink(const QString& key, QVideoSink* sink) {
  if (sink) {
    sinks_.insert(key, sink);
  } else {
    sinks_.remove(key);
  }
  syncVideo();
  // showsVideo depends on the sinks, so the tiles are built again once one comes or goes.
  rebuild();
}

void GroupCallScreen::close(bool minimized) {
  if (closing_) return;
  // Set before the signals below, so that a handler that leads back here or to onChanged finds the
  // page already closing.
  closing_ = true;
  minimized_ = minimized;
  closeMembers();
  emit closeRequested(minimized);
}

void GroupCallScreen::accept() {
  startDetached(
      groupCallFailing(services_.ui, this,
                       acceptWithMicPermission(services_.state, services_.ui, services_.calls, this)),
      QStringLiteral("gcall accept"));
}

void GroupCallScreen::decline() {
  startDetached(groupCallFailing(services_.ui, this, services_.calls.decline()), QStringLiteral("gcall decline"));
}

void GroupCallScreen::hangup() {
  if (!services_.calls.call()) {
    // Still starting: the start is left undone, or ended as soon as it is done.
    startCancelled_ = true;
    close();
    return;
  }
  startDetached(groupCallFailing(services_.ui, this, services_.calls.hangup()), QStringLiteral("gcall hang-up"));
}

void GroupCallScreen::setMuted(bool muted) { services_.calls.setMuted(muted); }

void GroupCallScreen::setCamera(bool on) { services_.calls.setCamera(on); }

void GroupCallScreen::switchCamera() { services_.calls.switchCamera(); }

void GroupCallScreen::setSpeaker(bool on) { services_.calls.setSpeaker(on); }

QCoro::Task<void> GroupCallScreen::switchSpeaker(bool on) {
  // Nothing here suspends, so the switch has been passed on by the time the caller gets the task.
  setSpeaker(on);
  co_return;
}

bool GroupCallScreen::speakerUsable() const { return info_ && info_->phase == GroupCallPhase::active; }

void GroupCallScreen::minimize() {
  // A ringing or ended call cannot be minimised; neither can a start that has no snapshot yet.
  if (closing_ || !info_ || (info_->phase != GroupCallPhase::joining && info_->phase != GroupCallPhase::active)) {
    return;
  }
  startDetached(services_.device.setInCall(true, false, true), QStringLiteral("call device"));
  close(true);
}

void GroupCallScreen::addMembers() {
  if (!info_ || info_->phase != GroupCallPhase::active) return;
  closeMembers();
  startDetached(pickMembers(*info_), QStringLiteral("gcall add members"));
}

// Works on its own copy of the call, since info_ may be replaced while the picker is open.
QCoro::Task<void> GroupCallScreen::pickMembers(GroupCallInfo call) {
  const QStringList candidates = groupCallCandidates(services_.state, call);
  if (candidates.isEmpty() && !callAccount(services_.state, call.accountSid)) co_return;
  QStringList joined = groupCallJoined(call);
  joined.removeAll(call.accountSid);
  QPointer<GroupCallScreen> self(this);
  const AppState& state = services_.state;
  // The name callback captures the call by value and does not touch the page, so it stays valid if
  // the page goes first.
  auto picking = services_.rooms.pick(candidates, joined, [&state, call](const QString& sid) {
    return groupCallName(state, call, sid);
  });
  const std::optional<QStringList> picked = co_await picking;
  // A dismissed picker and an empty choice both end here without a message.
  if (!self || !picked || picked->isEmpty()) co_return;
  // The seats taken, ours among them, and those picked now.
  if (const std::optional<QString> refusal = roomTooLarge(call.members.size() + 1 + picked->size(), call.video)) {
    showSnack(services_.ui, *refusal);
    co_return;
  }
  co_await ring(*picked);
}

QCoro::Task<void> GroupCallScreen::ring(QStringList sids) {
  QPointer<QObject> self(this);
  // The list is moved into the service's task, and the page is only watched, so it may close while
  // the ringing is under way.
  co_await groupCallFailing(services_.ui, self, services_.calls.ringMore(std::move(sids)));
}

void GroupCallScreen::ringAgain(const QString& sid) {
  if (!info_ || info_->phase != GroupCallPhase::active) return;
  startDetached(ring({sid}), QStringLiteral("gcall ring again"));
}

void GroupCallScreen::openMembers() {
  if (!info_ || members_ || closing_) return;
  members_ = new GroupCallMembers(services_.clock, this);
  // Fills the new sheet before it is announced, so that it does not first show an empty roster.
  rebuild();
  emit membersChanged();
}

void GroupCallScreen::closeMembers() {
  if (!members_) return;
  // Deleted later, as the request to close may come from the sheet's own handler.
  members_->deleteLater();
  members_ = nullptr;
  emit membersChanged();
}

// True once there is no call left to keep on the page: none yet, an ended one, or a page already
// closing.
bool GroupCallScreen::back() { return !info_ || info_->phase == GroupCallPhase::ended || closing_; }

}  // namespace velaro::app::calls

#include "moc_group_call_screen.cpp"
