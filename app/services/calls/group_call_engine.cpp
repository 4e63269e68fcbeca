/*
 * Runs one encrypted call at a time, either in a group or in an ad hoc room of friends, from
 * ringing through joining to its end. User operations and incoming signals both work on the shared
 * current call, change its info through update, and tell the listeners. The relay holds the seats,
 * while signals between peers carry the call key, camera state and invitations. For groups it also
 * keeps a saved notice of the ongoing call, which is what lets a member join later without a new
 * invitation. Coroutines hold the call by shared pointer and check that it is still live after
 * waiting, because it can end or be replaced meanwhile.
 */
#include "services/calls/group_call_engine.h"

#include <nlohmann/json.hpp>

#include <algorithm>

#include "bindings/storage.h"
#include "l10n/localisation.h"
#include "models/base64url.h"
#include "models/wipe_key.h"
#include "relay_client/path_ids.h"
#include "relay_client/relay_exception.h"
#include "runtime/detached.h"
#include "runtime/errors.h"
#include "runtime/log.h"
#include "runtime/uuid_v7.h"
#include "services/calls/group_call_record.h"
#include "services/calls/kept_group_calls.h"

namespace velaro::app::calls {

namespace {

using SignalJson = nlohmann::ordered_json;

// The held count lives in the coroutine frame, so it is given back when the task finishes or
// throws. close() waits on this count before it returns.
QCoro::Task<void> countedGroupCallWork(WorkCount& count, QCoro::Task<void> task) {
  WorkCount::Held held(count);
  co_await std::move(task);
}

// The raw array is wiped here because only the SecretBytes copy is meant to outlive this function.
SecretBytes freshGroupCallKey() {
  QByteArray raw = randomKey();
  SecretBytes key = SecretBytes::copyOf(raw);
  models::wipeKey(&raw);
  return key;
}

QByteArray signalBytes(const SignalJson& json) { return QByteArray::fromStdString(json.dump()); }

// A missing key and a value of another type look the same to the caller, so a malformed signal is
// handled like an incomplete one and nothing throws.
std::optional<QString> signalText(const nlohmann::json& object, const char* key) {
  const auto found = object.find(key);
  if (found == object.end() || !found->is_string()) return std::nullopt;
  return QString::fromStdString(found->get<std::string>());
}

// A peer's id that will go into a relay request path: none unless it has the form of one.
std::optional<QString> signalId(const nlohmann::json& object, const char* key) {
  // The check is made once, on arrival, so later relay requests can use the id as it is. A
  // malformed call_id makes the handlers drop the whole signal, while a malformed upgrade only
  // makes the start an ordinary one.
  std::optional<QString> text = signalText(object, key);
  if (text && !isPathId(*text)) return std::nullopt;
  return text;
}

// Three outcomes matter here: a peer that sent no "cam" leaves the known camera state alone,
// whereas false switches it off.
std::optional<bool> signalFlag(const nlohmann::json& object, const char* key) {
  const auto found = object.find(key);
  if (found == object.end() || !found->is_boolean()) return std::nullopt;
  return found->get<bool>();
}

// Items that are not strings are skipped one by one, so ["a", 5, "b"] reads as a, b. A missing
// list reads as empty.
QStringList signalTexts(const nlohmann::json& object, const char* key) {
  QStringList out;
  const auto found = object.find(key);
  if (found == object.end() || !found->is_array()) return out;
  for (const auto& item : *found) {
    if (item.is_string()) out.append(QString::fromStdString(item.get<std::string>()));
  }
  return out;
}

// None stands both for a missing text and for one that does not decode to a key. The start
// handlers then ignore the signal.
std::optional<SecretBytes> signalKey32(const nlohmann::json& object, const char* key) {
  const auto text = signalText(object, key);
  if (!text) return std::nullopt;
  return key32FromBase64Url(*text);
}

// The payload as a JSON object; anything else is logged and reads as an empty
// object, which has no "call_id".
nlohmann::json signalObject(const QString& kind, const QByteArray& payload) {
  // With false as the last argument the parser reports bad input as a discarded value instead of
  // throwing into the signal handler.
  auto json = nlohmann::json::parse(payload.toStdString(), nullptr, false);
  if (!json.is_discarded() && json.is_object()) return json;
  relayLog(QStringLiteral("gcall signal ") + kind + QStringLiteral(" ignored: bad payload"));
  return nlohmann::json::object();
}

std::string secretText(const SecretBytes& bytes) { return models::toBase64Url(bytes.view()).toStdString(); }

}  // namespace

// The fields of an rcall_start, read before it is known whether the call will ring. The token is
// optional in type only: onRoomSignal returns early without one, and onRoomStart relies on that
// when it dereferences it.
struct GroupCallEngine::StartSignal {
  QString callId;
  bool video = false;
  SecretBytes key;
  std::optional<SecretBytes> token;
  QString pid;
  std::optional<bool> cam;
  QStringList ring;
  QStringList sids;
  std::optional<QString> upgrade;
};

GroupCallEngine::GroupCallEngine(GroupCallHost& host, GroupCallRooms& rooms, Clock& clock, TurnFetch turnServers,
                                 GroupCallMediaFactory media, GroupCallTimings timings)
    : host_(host),
      rooms_(rooms),
      clock_(clock),
      turnServers_(std::move(turnServers)),
      media_(std::move(media)),
      timings_(timings) {
  // Both handlers capture this, so they must not outlive the engine; the destructor replaces them
  // with empty ones. The first takes group signals, the second the signals a friend sends for a
  // room call.
  host_.setSignalHandlers(
      [this](AccountPtr account, GroupPtr group, const QString& sender, const QString& kind,
             const QByteArray& payload, std::int64_t tsMs) {
        onSignal(std::move(account), std::move(group), sender, kind, payload, tsMs);
      },
      [this](AccountPtr account, FriendPtr contact, const QString& kind, const QByteArray& payload,
             std::int64_t tsMs) { onRoomSignal(std::move(account), std::move(contact), kind, payload, tsMs); });
}

GroupCallEngine::~GroupCallEngine() {
  host_.setSignalHandlers({}, {});
  listeners_.clear();
}

// --- the current call ---

std::optional<GroupCallInfo> GroupCallEngine::call() const {
  // An ended call is still returned while it lingers, with its phase set to ended and its closing
  // text, so that a screen can show why it is over.
  if (!current_) return std::nullopt;
  return current_->info;
}

// The id handed back is the one the listener was stored under, since the counter moves on only
// after it is read. Ids are not reused after a removal.
int GroupCallEngine::addListener(std::function<void()> listener) {
  listeners_.emplace(nextListener_, std::move(listener));
  return nextListener_++;
}

void GroupCallEngine::removeListener(int id) { listeners_.erase(id); }

void GroupCallEngine::notify() {
  // The loop runs over a copy, so a listener may add or remove listeners while being called. One
  // removed during the round can still get that round's call.
  for (const auto& [id, listener] : std::map(listeners_)) listener();
}

// Identity counts, not the call id: a call that was replaced is no longer live even if it was
// never marked ended. start, startRoom and ringMore ask again after waiting on the relay.
bool GroupCallEngine::live(const CallPtr& call) const { return call && call == current_ && !call->ended; }

// An ended call that is still lingering does not count as busy, so a new one can start over it.
bool GroupCallEngine::busy() const { return live(current_) || oneToOneBusy_(); }

// Work that nobody awaits goes through here, so that it is counted in running_ and close() can
// wait for it.
void GroupCallEngine::spawn(QCoro::Task<void> task, QString what) {
  startDetached(countedGroupCallWork(running_, std::move(task)), std::move(what));
}

// The id, account, group and camera fields of info are overwritten here, so callers fill in only
// the rest. The key is copied, which leaves a notice's own key intact for a later join. A null
// group is passed for room calls.
GroupCallEngine::CallPtr GroupCallEngine::makeCall(AccountPtr account, GroupPtr group, const QString& callId,
                                                   const SecretBytes& key, GroupCallInfo info) {
  auto call = std::make_shared<Call>();
  call->account = std::move(account);
  call->group = std::move(group);
  call->key = SecretBytes::copyOf(key.view());
  info.callId = callId;
  info.accountSid = call->account->sid();
  if (call->group) info.groupId = call->group->gid;
  info.cameraOn = true;
  call->info = std::move(info);
  return call;
}

// This may replace an ended call that is still on show, so its linger timer is stopped first.
// Callers check busy() beforehand; nothing here ends a call that is still live.
void GroupCallEngine::makeCurrent(CallPtr call) {
  lingerTimer_.cancel();
  current_ = std::move(call);
  notify();
}

// Changes that arrive after the end are dropped, so a late signal or relay answer cannot alter the
// final state on screen.
void GroupCallEngine::update(const CallPtr& call, const std::function<void(GroupCallInfo&)>& change) {
  if (!live(call)) return;
  change(call->info);
  notify();
}

// Entries are appended without looking for earlier ones, so a person rung twice appears twice,
// each time with its own time and inviter.
void GroupCallEngine::addInvites(const CallPtr& call, const QStringList& sids, const QString& by,
                                 std::int64_t atMs) {
  update(call, [&](GroupCallInfo& info) {
    for (const QString& sid : sids) info.invites.append({atMs, by, sid});
  });
}

// A second end is a no-op, so the first text stays. The flag is set before notify, so listeners
// already find the call not live. The id, group and seat are kept because leave and the decline
// signal still need them; the media, key and room token are let go.
void GroupCallEngine::end(const CallPtr& call, const QString& text) {
  if (call->ended) return;
  relayLog(QStringLiteral("gcall ") + groupCallLogId(call->id()) + QStringLiteral(": ended"));
  call->info.phase = GroupCallPhase::ended;
  call->info.endText = text;
  call->ended = true;
  call->ringTimer.cancel();
  call->aloneTimer.cancel();
  call->pingTimer.cancel();
  call->retryTimer.cancel();
  closeMedia(std::move(call->media));
  call->key = SecretBytes();
  call->roomToken = SecretBytes();
  notify();
  // A call that is no longer the current one has no screen to linger on. Without this check it
  // would restart the linger timer that belongs to its successor.
  if (call != current_) return;
  // The timer holds a weak pointer and compares it with current_, so it clears just the call it
  // was started for and does not keep that call alive.
  lingerTimer_ = clock_.startTimer(timings_.lingerMs, [this, weak = std::weak_ptr<Call>(call)] {
    const CallPtr ended = weak.lock();
    if (!ended || ended != current_) return;
    current_.reset();
    notify();
    host_.notifyState();
  });
}

// The listener is detached first, so that the closing media can no longer report events for a call
// that is over. The lambda takes the media as a parameter and captures nothing: captures would die
// with the lambda object while the coroutine is still running, but parameters live in its frame.
void GroupCallEngine::closeMedia(std::shared_ptr<GroupCallMedia> media) {
  if (!media) return;
  media->listen({});
  auto closing = [](std::shared_ptr<GroupCallMedia> closed) -> QCoro::Task<void> { co_await closed->close(); };
  spawn(closing(std::move(media)), QStringLiteral("gcall media close"));
}

// The screen shows the end at once, and the relay is told in the background, so a slow relay does
// not hold up the failure text.
void GroupCallEngine::fail(const CallPtr& call, const QString& text) {
  end(call, text);
  spawn(leave(call), QStringLiteral("gcall leave"));
}

// Ringing time is counted from the sender's timestamp, so a signal delivered late rings for less
// time. With a ringMs of 30000, an age of 10000 leaves 20000, and an age of 31000 does not ring. A
// timestamp ahead of our clock gives a negative age, which is clamped to 0 and rings for the full
// time.
void GroupCallEngine::ring(CallPtr call, std::int64_t tsMs) {
  const std::int64_t age = clock_.nowMs() - tsMs;
  if (age > timings_.ringMs) return;
  // The call is dropped without telling the inviter. In a group its notice has already been stored
  // by onSignal, so it can still be joined later.
  if (busy()) {
    relayLog(QStringLiteral("gcall ") + groupCallLogId(call->id()) + QStringLiteral(": busy, not ringing"));
    return;
  }
  makeCurrent(call);
  relayLog(QStringLiteral("gcall ") + groupCallLogId(call->id()) + QStringLiteral(" from ") +
           logSid(call->info.inviter.value_or(QString())) + QStringLiteral(": ringing"));
  call->ringTimer = clock_.startTimer(timings_.ringMs - std::clamp<std::int64_t>(age, 0, timings_.ringMs),
                                      [this, weak = std::weak_ptr<Call>(call)] {
                                        const CallPtr ringing = weak.lock();
                                        // The phase is checked as well as liveness, because a call
                                        // that was accepted in the meantime is live but must not
                                        // end as missed.
                                        if (live(ringing) && ringing->info.phase == GroupCallPhase::ringing) {
                                          end(ringing, t(QStringLiteral("未接来电")));
                                        }
                                      });
}

// Hangs up if nobody's media has been pulled by the time aloneMs has passed. The test is made
// once, when the timer fires, so someone who came earlier and left again does not count.
void GroupCallEngine::armAlone(const CallPtr& call) {
  call->aloneTimer = clock_.startTimer(timings_.aloneMs, [this, weak = std::weak_ptr<Call>(call)] {
    const CallPtr alone = weak.lock();
    if (live(alone) && alone->pulled.empty()) spawn(hangup(), QStringLiteral("gcall alone hang-up"));
  });
}

void GroupCallEngine::camera(const CallPtr& call, const QString& pid, bool on, std::int64_t tsMs) {
  const auto known = call->cams.constFind(pid);
  // Signals can arrive out of order, so the newest timestamp wins: after an "off" stamped 200, an
  // "on" stamped 150 is ignored. Equal stamps are applied in order of arrival.
  if (known != call->cams.constEnd() && known->tsMs > tsMs) return;
  call->cams.insert(pid, {on, tsMs});
  refresh(call);
}

// Sends something only when our camera is off in a video call, to correct a newcomer who has not
// seen the earlier camera signal. With no joiner given it goes to the whole group or to every
// reachable participant.
QCoro::Task<void> GroupCallEngine::tellCameraTo(CallPtr call, FriendPtr joiner) {
  if (!call->info.video || !call->seat || call->info.cameraOn) co_return;
  const SignalJson payload = {
      {"call_id", call->id().toStdString()}, {"pid", call->seat->pid.toStdString()}, {"on", false}};
  std::optional<QList<FriendPtr>> to;
  if (joiner) to = QList<FriendPtr>{joiner};
  auto sending = signal(call, QStringLiteral("camera"), signalBytes(payload), std::move(to));
  co_await sending;
}

// --- operations ---

QCoro::Task<void> GroupCallEngine::start(AccountPtr account, GroupPtr group, QStringList ring, bool video) {
  if (busy()) throw StateError(t(QStringLiteral("正在通话中")));
  // Accounts held on this device are left out, so that starting a call does not ring the same
  // device under another account.
  QStringList ringList;
  for (const QString& sid : ring) {
    if (!host_.isLocalAccount(sid)) ringList.append(sid);
  }
  const QString callId = uuidV7(clock_.nowMs());
  const SecretBytes key = freshGroupCallKey();
  GroupCallInfo info;
  info.video = video;
  info.outgoing = true;
  info.phase = GroupCallPhase::joining;
  CallPtr call = makeCall(account, group, callId, key, std::move(info));
  // The call becomes current before the first wait, so busy() already refuses a second start while
  // the relay is being asked.
  makeCurrent(call);
  relayLog(QStringLiteral("gcall ") + groupCallLogId(callId) + QStringLiteral(" in ") + logSid(group->gid) +
           QStringLiteral(": start") + (video ? QStringLiteral(" video") : QString()) + QStringLiteral(", ring ") +
           QString::number(ringList.size()));

  // The exception is carried out of the handler because co_await is not allowed inside one, and
  // the fallback has to await join.
  std::exception_ptr failure;
  try {
    auto connecting = connect(call, [this, call, ringList](QString sdp, QList<GroupCallTrack> tracks) {
      return rooms_.create(call->scope(), call->id(), ringList, std::move(sdp), std::move(tracks), call->info.video);
    });
    co_await connecting;
  } catch (...) {
    failure = std::current_exception();
  }
  if (failure) {
    try {
      std::rethrow_exception(failure);
    } catch (const RelayException& refusal) {
      const auto notice = notices_.find(group->gid);
      // A 409 that names a call we hold a notice for means someone started first, and the notice
      // has the key needed to join it. If the ids differ or there is no notice, that key is
      // missing and the start fails.
      if (refusal.status() == 409 && refusal.callId() && notice != notices_.end() &&
          notice->second.callId == *refusal.callId()) {
        relayLog(QStringLiteral("gcall ") + groupCallLogId(callId) + QStringLiteral(": group already has ") +
                 groupCallLogId(*refusal.callId()) + QStringLiteral(", joining it"));
        // Dropped without the end step: the screens go straight to the joined call.
        call->ended = true;
        call->aloneTimer.cancel();
        call->pingTimer.cancel();
        closeMedia(std::move(call->media));
        call->key = SecretBytes();
        // Clearing current_ lets join pass its busy check and put the other call in place. No
        // notify is sent in between, so listeners do not see an empty state.
        if (current_ == call) current_.reset();
        failure = nullptr;
      } else {
        fail(call, t(refusal.status() == 409 ? QStringLiteral("群里已有通话") : QStringLiteral("通话连接失败")));
        co_return;
      }
    } catch (...) {
      relayLog(QStringLiteral("gcall ") + groupCallLogId(callId) + QStringLiteral(" start failed: ") +
               logType(std::current_exception()));
      fail(call, t(QStringLiteral("通话连接失败")));
      co_return;
    }
    auto joining = join(std::move(account), std::move(group));
    co_await joining;
    co_return;
  }
  if (!live(call)) co_return;
  // The starter receives no start signal of its own here, so it records the notice itself. The
  // seat is saved with it, so that load can give it up if this run ends without leaving.
  notices_.insert_or_assign(group->gid, KnownCall{callId, video, SecretBytes::copyOf(call->key.view()), account->sid(),
                                                  account->sid(), call->seat});
  keep(account->sid());
  host_.notifyState();
  QStringList invited = ringList;
  invited.removeAll(account->sid());
  addInvites(call, invited, account->sid(), clock_.nowMs());
  auto sending = signal(call, QStringLiteral("start"), startPayload(call, ringList, std::nullopt));
  co_await sending;
  armAlone(call);
}

QCoro::Task<void> GroupCallEngine::startRoom(AccountPtr account, QList<FriendPtr> friends, bool video,
                                             std::optional<RoomUpgrade> upgrade) {
  std::optional<HandedOff> handed;
  // The hand-off must come before the busy check, because busy() also counts a one-to-one call and
  // the one being upgraded would block its own upgrade. When it cannot be handed over, nothing has
  // been created yet and the error goes to the caller.
  if (upgrade) {
    if (handOff_) handed = handOff_(upgrade->callId, upgrade->peerSid);
    if (!handed) throw StateError(t(QStringLiteral("通话已结束")));
  }
  if (busy()) throw StateError(t(QStringLiteral("正在通话中")));
  QStringList members;
  for (const FriendPtr& contact : friends) {
    if (!host_.isLocalAccount(contact->sid)) members.append(contact->sid);
  }
  // The peer of the upgraded call is not rung through the relay but stays in the member list and
  // in the start signal. Upgrading a call with A and adding B and C makes the relay ring B and C,
  // while the signal's ring names A, B and C.
  QStringList relayRing = members;
  if (upgrade) relayRing.removeAll(upgrade->peerSid);
  const QString callId = uuidV7(clock_.nowMs());
  const SecretBytes key = freshGroupCallKey();
  GroupCallInfo info;
  info.video = video;
  info.outgoing = true;
  info.phase = GroupCallPhase::joining;
  info.muted = handed && handed->muted;
  CallPtr call = makeCall(account, nullptr, callId, key, std::move(info));
  // Group calls use the group's own token, but a room has none, so one is made here and handed to
  // the others in the start signal.
  call->roomToken = freshGroupCallKey();
  for (const QString& sid : members) call->addParticipant(sid);
  makeCurrent(call);
  addInvites(call, members, account->sid(), clock_.nowMs());
  relayLog(QStringLiteral("gcall ") + groupCallLogId(callId) + QStringLiteral(" room: start") +
           (video ? QStringLiteral(" video") : QString()) + QStringLiteral(", ring ") +
           QString::number(members.size()) + (upgrade ? QStringLiteral(", upgrade") : QString()));

  // Here a failure comes back as false after being logged. There is no fallback as in start, since
  // rooms leave no notice through which another call could be joined.
  auto opening = logTypeOnFailure(
      connect(call,
              [this, call, relayRing](QString sdp, QList<GroupCallTrack> tracks) {
                return rooms_.create(call->scope(), call->id(), relayRing, std::move(sdp), std::move(tracks),
                                     call->info.video);
              }),
      QStringLiteral("gcall ") + groupCallLogId(callId) + QStringLiteral(" room start failed: "));
  if (!co_await opening) {
    fail(call, t(QStringLiteral("通话连接失败")));
    co_return;
  }
  if (!live(call)) co_return;
  const std::optional<QString> upgraded = upgrade ? std::optional<QString>(upgrade->callId) : std::nullopt;
  auto sending = signal(call, QStringLiteral("start"), startPayload(call, members, upgraded));
  co_await sending;
  armAlone(call);
}

// Both refusals throw before anything changes, so a failed join leaves the current state
// untouched. The id and key are copied into the call before the first wait, because the notice may
// be replaced or forgotten while joining.
QCoro::Task<void> GroupCallEngine::join(AccountPtr account, GroupPtr group) {
  const auto notice = notices_.find(group->gid);
  if (notice == notices_.end()) throw StateError(t(QStringLiteral("通话已结束")));
  if (busy()) throw StateError(t(QStringLiteral("正在通话中")));
  GroupCallInfo info;
  info.video = notice->second.video;
  info.phase = GroupCallPhase::joining;
  info.inviter = notice->second.starter;
  CallPtr call = makeCall(account, group, notice->second.callId, notice->second.key, std::move(info));
  // Seats seen so far give names to participants who signalled before we joined. They are used
  // only if they belong to this same call, since the table may still describe another one.
  const auto seen = seen_.constFind(group->gid);
  if (seen != seen_.constEnd() && seen->callId == call->id()) call->pidSids = seen->sids;
  makeCurrent(call);
  auto joining = joinNow(call, std::nullopt);
  co_await joining;
}

// Does nothing unless the call is ringing, so a second tap is harmless: the first one has already
// moved the phase to joining.
QCoro::Task<void> GroupCallEngine::accept() {
  const CallPtr call = current_;
  if (!live(call) || call->info.phase != GroupCallPhase::ringing) co_return;
  call->ringTimer.cancel();
  update(call, [](GroupCallInfo& info) { info.phase = GroupCallPhase::joining; });
  auto joining = joinNow(call, std::nullopt);
  co_await joining;
}

QCoro::Task<void> GroupCallEngine::decline() {
  const CallPtr call = current_;
  if (!live(call) || call->info.phase != GroupCallPhase::ringing) co_return;
  end(call, t(QStringLiteral("已拒接")));
  std::optional<QList<FriendPtr>> to;
  // In a room only the inviter hears of the decline. The list is set to empty before the lookup on
  // purpose: for an unreachable inviter it stays empty and nothing is sent, whereas no list at all
  // would send to every participant.
  if (call->isRoom() && call->info.inviter) {
    to = QList<FriendPtr>{};
    if (FriendPtr inviter = host_.reachableFriend(call->account, *call->info.inviter)) to->append(inviter);
  }
  const SignalJson payload = {{"call_id", call->id().toStdString()}};
  auto sending = signal(call, QStringLiteral("decline"), signalBytes(payload), std::move(to));
  co_await sending;
}

// A ringing call holds no seat to give up, so it is declined instead. Otherwise the call ends
// locally first, and the relay is told afterwards.
QCoro::Task<void> GroupCallEngine::hangup() {
  const CallPtr call = current_;
  if (!live(call)) co_return;
  if (call->info.phase == GroupCallPhase::ringing) {
    co_await decline();
    co_return;
  }
  end(call, t(QStringLiteral("通话已结束")));
  co_await leave(call);
}

// Needs a seat, because the relay takes the request in its name. If the relay refuses, the
// exception reaches the caller before participants or invites have changed.
QCoro::Task<void> GroupCallEngine::ringMore(QStringList sids) {
  const CallPtr call = current_;
  QStringList rung;
  for (const QString& sid : sids) {
    if (!host_.isLocalAccount(sid)) rung.append(sid);
  }
  if (!live(call) || !call->seat || rung.isEmpty()) co_return;
  auto ringing = rooms_.ring(call->scope(), call->id(), *call->seat, rung);
  co_await ringing;
  if (!live(call)) co_return;
  // The newcomers are added before the payload is built, so that a room's "sids" includes them and
  // signal reaches them too. Those already in the call receive the same start and treat it as an
  // update of the invites.
  for (const QString& sid : rung) call->addParticipant(sid);
  QStringList invited = rung;
  invited.removeAll(call->account->sid());
  addInvites(call, invited, call->account->sid(), clock_.nowMs());
  auto sending = signal(call, QStringLiteral("start"), startPayload(call, rung, std::nullopt));
  co_await sending;
}

// Before the media exists the choice is still kept in the info, so it is not lost while the call
// is joining.
void GroupCallEngine::setMuted(bool muted) {
  const CallPtr call = current_;
  if (!live(call)) return;
  if (call->media) call->media->setMuted(muted);
  update(call, [muted](GroupCallInfo& info) { info.muted = muted; });
}

void GroupCallEngine::setSpeaker(bool on) {
  const CallPtr call = current_;
  if (!live(call)) return;
  if (call->media) call->media->setSpeaker(on);
  update(call, [on](GroupCallInfo& info) { info.speaker = on; });
}

void GroupCallEngine::setCamera(bool on) {
  const CallPtr call = current_;
  // Without an available camera the request is ignored entirely, so peers are not told of a
  // picture that cannot come.
  if (!live(call) || !call->info.cameraAvailable) return;
  if (call->media) call->media->setCamera(on);
  update(call, [on](GroupCallInfo& info) { info.cameraOn = on; });
  signalCamera(call, on);
}

// Without a seat there is no pid for the peers to tie the state to, so nothing is sent.
void GroupCallEngine::signalCamera(const CallPtr& call, bool on) {
  if (!call->info.video || !call->seat) return;
  const SignalJson payload = {
      {"call_id", call->id().toStdString()}, {"pid", call->seat->pid.toStdString()}, {"on", on}};
  spawn(signal(call, QStringLiteral("camera"), signalBytes(payload)), QStringLiteral("gcall camera signal"));
}

void GroupCallEngine::switchCamera() {
  if (current_ && current_->media) current_->media->switchCamera();
}

bool GroupCallEngine::hasLocalVideo() const {
  return current_ && current_->media && current_->media->hasCameraTrack();
}

// The sink is remembered even when there is no media yet. The pointer is not owned: whoever passes
// it must pass null for the same stream before the sink is destroyed.
void GroupCallEngine::showVideo(const QString& stream, QVideoSink* sink) {
  if (sink) {
    sinks_.insert(stream, sink);
  } else {
    sinks_.remove(stream);
  }
  if (current_ && current_->media) current_->media->showVideo(stream, sink);
}

void GroupCallEngine::showOwnVideo(QVideoSink* sink) {
  ownSink_ = sink;
  if (current_ && current_->media) current_->media->showOwnVideo(sink);
}

// At exit a ringing call is declined, so that the inviter stops ringing,
// and a live one is hung up, so that the others see this seat go.
QCoro::Task<void> GroupCallEngine::close() {
  // Ending the call starts the linger timer, so the timer is cancelled afterwards, not before. The
  // last wait covers work nobody awaited, such as closing the media.
  QCoro::Task<void> hangingUp = hangup();
  co_await std::move(hangingUp);
  lingerTimer_.cancel();
  co_await running_.drained();
}

// --- signals ---

QByteArray GroupCallEngine::startPayload(const CallPtr& call, const QStringList& ring,
                                         const std::optional<QString>& upgrade) const {
  // The payload holds the call key and, for rooms, the token, so it must go out only through the
  // host's signal sending. "cam" appears only in video calls, and without a seat the pid is an
  // empty text. A room also lists its members, our own sid first, since the receivers have no
  // group to look them up in.
  SignalJson payload = {{"call_id", call->id().toStdString()},
                        {"media", call->info.video ? "video" : "voice"},
                        {"key", secretText(call->key)},
                        {"pid", call->seat ? call->seat->pid.toStdString() : std::string()}};
  if (call->info.video) payload["cam"] = call->info.cameraOn;
  SignalJson rung = SignalJson::array();
  for (const QString& sid : ring) rung.push_back(sid.toStdString());
  payload["ring"] = std::move(rung);
  if (call->isRoom()) {
    payload["token"] = secretText(call->roomToken);
    SignalJson sids = SignalJson::array({call->account->sid().toStdString()});
    for (const QString& sid : call->participants) sids.push_back(sid.toStdString());
    payload["sids"] = std::move(sids);
    if (upgrade) payload["upgrade"] = upgrade->toStdString();
  }
  return signalBytes(payload);
}

// Arguments are taken by value because spawned signals outlive their caller. A group gets a single
// message and ignores the target list; a room gets one message per friend, in turn. Failures are
// logged for each send, so one unreachable friend does not stop the rest.
QCoro::Task<void> GroupCallEngine::signal(CallPtr call, QString kind, QByteArray payload,
                                          std::optional<QList<FriendPtr>> to) {
  if (!call->isRoom()) {
    auto sending = logTypeOnFailure(host_.sendGroupSignal(call->account, call->group, "gcall_" + kind, payload),
                                    "gcall " + kind + " send failed: ");
    co_await sending;
    co_return;
  }
  QList<FriendPtr> targets;
  if (to) {
    targets = *to;
  } else {
    for (const QString& sid : call->participants) {
      if (FriendPtr contact = host_.reachableFriend(call->account, sid)) targets.append(contact);
    }
  }
  for (const FriendPtr& contact : targets) {
    auto sending = logTypeOnFailure(host_.sendRoomSignal(call->account, contact, "rcall_" + kind, payload),
                                    "rcall " + kind + " send failed: ");
    co_await sending;
  }
}

// The last test keeps the two kinds apart: a gcall_ signal cannot act on a room call, nor an
// rcall_ signal on a group call, even with a matching id.
bool GroupCallEngine::forUs(const CallPtr& call, const AccountPtr& account, const QString& callId,
                            bool group) const {
  return live(call) && call->id() == callId && call->account->sid() == account->sid() && call->isRoom() != group;
}

void GroupCallEngine::onSignal(AccountPtr account, GroupPtr group, const QString& sender, const QString& kind,
                               const QByteArray& payload, std::int64_t tsMs) {
  const nlohmann::json json = signalObject(kind, payload);
  const auto callId = signalId(json, "call_id");
  if (!callId) return;
  const QString& gid = group->gid;
  // The group is compared too, so a signal sent in one group cannot touch a call in another by
  // naming its id. forUs comes first, as it ensures there is a current group call to dereference.
  const CallPtr ours = forUs(current_, account, *callId, true) && current_->group->gid == gid ? current_ : nullptr;
  const auto pid = signalText(json, "pid");
  const auto cam = signalFlag(json, "cam");
  if (kind == u"gcall_start") {
    std::optional<SecretBytes> key = signalKey32(json, "key");
    if (!key || !pid) return;
    const bool video = json.value("media", std::string()) == "video";
    const QStringList ringList = signalTexts(json, "ring");
    // The notice is stored whether or not we are being rung, so members who were not invited can
    // still join. It goes in before see, which saves the notice together with the seat.
    notices_.insert_or_assign(gid, KnownCall{*callId, video, SecretBytes::copyOf(key->view()), sender, account->sid()});
    see(gid, *callId, *pid, sender);
    if (ours) {
      ours->pidSids.insert(*pid, sender);
      QStringList invited = ringList;
      invited.removeAll(sender);
      addInvites(ours, invited, sender, tsMs);
      if (cam) camera(ours, *pid, *cam, tsMs);
    }
    host_.notifyState();
    // When we are already in the call this start was just news of further invitations; otherwise
    // only accounts named in the ring list are rung.
    if (ours || !ringList.contains(account->sid())) return;
    GroupCallInfo info;
    info.video = video;
    info.inviter = sender;
    CallPtr call = makeCall(account, group, *callId, *key, std::move(info));
    call->pidSids.insert(*pid, sender);
    // The state is written directly rather than through camera(), which would refresh a call that
    // is not current yet.
    if (cam) call->cams.insert(*pid, {*cam, tsMs});
    for (const QString& sid : ringList) call->info.invites.append({tsMs, sender, sid});
    ring(call, tsMs);
  } else if (kind == u"gcall_join") {
    if (!pid) return;
    // Seats are recorded even when we are not in the call, so that a later join can already match
    // them to people.
    see(gid, *callId, *pid, sender);
    if (!ours) return;
    ours->pidSids.insert(*pid, sender);
    if (cam) camera(ours, *pid, *cam, tsMs);
    spawn(tellCameraTo(ours, nullptr), QStringLiteral("gcall camera signal"));
    spawn(ping(ours), QStringLiteral("gcall ping"));
  } else if (kind == u"gcall_leave") {
    if (!pid) return;
    // Saving happens only if a seat was really removed, so repeated leaves cause no needless
    // writes.
    if (auto seen = seen_.find(gid); seen != seen_.end() && seen->callId == *callId && seen->sids.remove(*pid)) {
      keepNoticeOf(gid);
    }
    if (ours) {
      // A leave is taken as a hint: in our own call it prompts a ping, and otherwise the relay is
      // asked whether the call is over. The sender's word alone does not remove the notice.
      spawn(ping(ours), QStringLiteral("gcall ping"));
    } else if (const auto notice = notices_.find(gid); notice != notices_.end() && notice->second.callId == *callId) {
      auto checking = [](GroupCallEngine* engine, GroupPtr checked) -> QCoro::Task<void> {
        co_await engine->checkOngoing(std::move(checked));
      };
      spawn(checking(this, group), QStringLiteral("gcall check"));
    }
  } else if (kind == u"gcall_camera") {
    const auto on = signalFlag(json, "on");
    if (ours && pid && on) camera(ours, *pid, *on, tsMs);
  } else if (kind == u"gcall_decline") {
    // A decline sent under our own sid is passed over, so we do not list ourselves as having
    // declined.
    if (ours && sender != account->sid()) {
      update(ours, [&](GroupCallInfo& info) { info.declined.insert(sender, clock_.nowMs()); });
    }
  } else if (kind == u"gcall_end") {
    forget(gid, *callId);
    host_.notifyState();
    // Only a ringing call is ended by this signal. One that we have joined goes on, though its
    // notice is gone.
    if (ours && ours->info.phase == GroupCallPhase::ringing) end(ours, t(QStringLiteral("通话已结束")));
  }
}

void GroupCallEngine::onRoomSignal(AccountPtr account, FriendPtr contact, const QString& kind,
                                   const QByteArray& payload, std::int64_t tsMs) {
  const nlohmann::json json = signalObject(kind, payload);
  const auto callId = signalId(json, "call_id");
  if (!callId) return;
  const CallPtr ours = forUs(current_, account, *callId, false) ? current_ : nullptr;
  const auto pid = signalText(json, "pid");
  const auto cam = signalFlag(json, "cam");
  if (kind == u"rcall_start") {
    std::optional<SecretBytes> key = signalKey32(json, "key");
    std::optional<SecretBytes> token = signalKey32(json, "token");
    // Rooms need a token besides the key, unlike group starts, and an incomplete start is dropped
    // whole.
    if (!key || !token || !pid) return;
    StartSignal start{*callId,
                      json.value("media", std::string()) == "video",
                      std::move(*key),
                      std::move(token),
                      *pid,
                      cam,
                      signalTexts(json, "ring"),
                      signalTexts(json, "sids"),
                      signalId(json, "upgrade")};
    // The sender lists every member including us; our own sid is removed so that we do not become
    // a participant in our own list.
    start.sids.removeAll(account->sid());
    if (ours) {
      ours->pidSids.insert(*pid, contact->sid);
      for (const QString& sid : start.sids) ours->addParticipant(sid);
      QStringList invited = start.ring;
      invited.removeAll(contact->sid);
      addInvites(ours, invited, contact->sid, tsMs);
      if (cam) camera(ours, *pid, *cam, tsMs);
      return;
    }
    // Rooms have no notices, so a start that neither concerns our call nor rings us leaves no
    // trace.
    if (start.ring.contains(account->sid())) onRoomStart(account, contact, std::move(start), tsMs);
  } else if (kind == u"rcall_join") {
    if (!ours || !pid) return;
    ours->pidSids.insert(*pid, contact->sid);
    ours->addParticipant(contact->sid);
    if (cam) camera(ours, *pid, *cam, tsMs);
    spawn(tellCameraTo(ours, contact), QStringLiteral("gcall camera signal"));
    spawn(ping(ours), QStringLiteral("gcall ping"));
  } else if (kind == u"rcall_leave") {
    // The participant stays in the list, and the ping is left to find out what changed.
    if (ours && pid) spawn(ping(ours), QStringLiteral("gcall ping"));
  } else if (kind == u"rcall_camera") {
    const auto on = signalFlag(json, "on");
    if (ours && pid && on) camera(ours, *pid, *on, tsMs);
  } else if (kind == u"rcall_decline") {
    if (ours) update(ours, [&](GroupCallInfo& info) { info.declined.insert(contact->sid, clock_.nowMs()); });
  } else if (kind == u"rcall_end") {
    if (ours && ours->info.phase == GroupCallPhase::ringing) end(ours, t(QStringLiteral("通话已结束")));
  }
}

void GroupCallEngine::onRoomStart(const AccountPtr& account, const FriendPtr& contact, StartSignal start,
                                  std::int64_t tsMs) {
  GroupCallInfo info;
  info.video = start.video;
  info.inviter = contact->sid;
  CallPtr call = makeCall(account, nullptr, start.callId, start.key, std::move(info));
  call->roomToken = std::move(*start.token);
  // makeCall has taken its own copy, so this one is dropped early instead of lasting until the
  // function returns.
  start.key = SecretBytes();
  call->pidSids.insert(start.pid, contact->sid);
  if (start.cam) call->cams.insert(start.pid, {*start.cam, tsMs});
  for (const QString& sid : start.sids) call->addParticipant(sid);
  // The sender is added separately, in case the list in the signal left it out.
  call->addParticipant(contact->sid);
  for (const QString& sid : start.ring) call->info.invites.append({tsMs, contact->sid, sid});
  // If the sender is the peer of our one-to-one call and that call can be handed over, we join at
  // once without ringing and carry the mute state across. The ringing age limit does not apply on
  // this path. If the hand-off fails, the start is treated like any other and may find us busy.
  if (start.upgrade && !live(current_) && handOff_) {
    if (const std::optional<HandedOff> handed = handOff_(*start.upgrade, contact->sid)) {
      relayLog(QStringLiteral("gcall ") + groupCallLogId(call->id()) + QStringLiteral(": upgraded from a call with ") +
               logSid(contact->sid));
      call->info.phase = GroupCallPhase::joining;
      call->info.muted = handed->muted;
      makeCurrent(call);
      spawn(joinNow(call, std::nullopt), QStringLiteral("gcall join"));
      return;
    }
  }
  ring(call, tsMs);
}

// --- notices ---

std::optional<GroupCallNotice> GroupCallEngine::ongoing(const QString& groupId) const {
  // The result carries the id, kind and starter but not the key, which stays inside the engine.
  const auto notice = notices_.find(groupId);
  if (notice == notices_.end()) return std::nullopt;
  return GroupCallNotice{notice->second.callId, notice->second.video, notice->second.starter};
}

// Seats belong to one call at a time: the first seat of a different call empties the table, so old
// pids are not mixed with new ones.
void GroupCallEngine::see(const QString& gid, const QString& callId, const QString& pid, const QString& sid) {
  SeenSeats& seen = seen_[gid];
  if (seen.callId != callId) seen = SeenSeats{callId, {}};
  seen.sids.insert(pid, sid);
  keepNoticeOf(gid);
}

// Only entries for this very call are removed, so a late end for an earlier call leaves a newer
// notice in place. The account is copied out before the erase, and saving comes last, when both
// tables are up to date.
void GroupCallEngine::forget(const QString& gid, const QString& callId) {
  std::optional<QString> keeper;
  if (const auto notice = notices_.find(gid); notice != notices_.end() && notice->second.callId == callId) {
    keeper = notice->second.accountSid;
    notices_.erase(notice);
  }
  if (seen_.contains(gid) && seen_[gid].callId == callId) seen_.remove(gid);
  if (keeper) keep(*keeper);
}

void GroupCallEngine::keepNoticeOf(const QString& gid) {
  if (const auto notice = notices_.find(gid); notice != notices_.end()) keep(notice->second.accountSid);
}

// Writes the account's whole list anew, so a forgotten notice vanishes from storage simply by
// being absent. Seats are included only if they belong to the noticed call.
void GroupCallEngine::keep(const QString& accountSid) {
  std::vector<KeptGroupCall> kept;
  for (const auto& [gid, known] : notices_) {
    if (known.accountSid != accountSid) continue;
    KeptGroupCall call{gid, known.callId, known.video, SecretBytes::copyOf(known.key.view()), known.starter, {},
                       known.ownSeat};
    if (const auto seen = seen_.constFind(gid); seen != seen_.constEnd() && seen->callId == known.callId) {
      call.seats = seen->sids;
    }
    kept.push_back(std::move(call));
  }
  host_.keepNotices(accountSid, keptGroupCallsJson(kept));
}

// A notice that came in since the start is the newer one.
QCoro::Task<void> GroupCallEngine::load(AccountPtr account) {
  auto reading = host_.keptNotices(account);
  const std::optional<models::Json> json = co_await reading;
  if (!json) co_return;
  bool seatsLeft = false;
  for (KeptGroupCall& kept : keptGroupCallsFromJson(*json)) {
    const auto group =
        std::ranges::find_if(account->groups, [&kept](const GroupPtr& held) { return held->gid == kept.gid; });
    // Groups the account no longer has are skipped, and their notices disappear from storage with
    // the next save.
    if (group == account->groups.end()) continue;
    // A saved seat means the last run ended without giving it up. It is left even if a newer
    // notice exists for the group, which is why this comes before that check.
    if (kept.ownSeat) {
      spawn(leaveKeptSeat(account, *group, kept.callId, *kept.ownSeat), QStringLiteral("gcall leave kept seat"));
      seatsLeft = true;
    }
    if (notices_.contains(kept.gid)) continue;
    notices_.emplace(kept.gid, KnownCall{kept.callId, kept.video, std::move(kept.key), kept.starter, account->sid(), {}});
    if (!seen_.contains(kept.gid)) seen_.insert(kept.gid, SeenSeats{kept.callId, kept.seats});
  }
  // The notices were taken over without their seats, so saving now stops the next start from
  // leaving the same seats again.
  if (seatsLeft) keep(account->sid());
}

// Brings the saved seat into line with the call's, and an empty seat clears it. It writes only on
// a change, and only while the group's notice still describes this call.
void GroupCallEngine::keepSeat(const CallPtr& call) {
  if (!call->group) return;
  const auto notice = notices_.find(call->group->gid);
  if (notice == notices_.end() || notice->second.callId != call->id() || notice->second.ownSeat == call->seat) return;
  notice->second.ownSeat = call->seat;
  keep(notice->second.accountSid);
}

// The others see the seat go at once, not when the relay finds its media gone.
QCoro::Task<void> GroupCallEngine::leaveKeptSeat(AccountPtr account, GroupPtr group, QString callId,
                                                 GroupCallSeat seat) {
  // A failed request to the relay is logged and does not hold back the leave signal, so the other
  // members still get a reason to check the call.
  relayLog(QStringLiteral("gcall ") + groupCallLogId(callId) + QStringLiteral(": leaving the seat of the last run"));
  auto leaving = logTypeOnFailure(rooms_.leave(GroupScope{group->gid, group->token}, callId, seat),
                                  QStringLiteral("gcall leave kept seat failed: "));
  co_await leaving;
  const SignalJson left = {{"call_id", callId.toStdString()}, {"pid", seat.pid.toStdString()}};
  auto sending = logTypeOnFailure(host_.sendGroupSignal(account, group, QStringLiteral("gcall_leave"), signalBytes(left)),
                                  QStringLiteral("gcall leave send failed: "));
  co_await sending;
}

// True means that this very check found the call gone and removed its notice. A failed request
// gives false, so being offline does not wipe notices of calls that may still be running.
QCoro::Task<bool> GroupCallEngine::checkOngoing(GroupPtr group) {
  const auto notice = notices_.find(group->gid);
  if (notice == notices_.end()) co_return false;
  const QString callId = notice->second.callId;
  std::optional<qint64> count;
  try {
    auto counting = rooms_.count(GroupScope{group->gid, group->token}, callId);
    count = co_await counting;
  } catch (...) {
    relayLog(QStringLiteral("gcall check failed: ") + logType(std::current_exception()));
    co_return false;
  }
  // No count means the relay does not know the call. Any number, even 0, leaves the notice in
  // place.
  if (count) co_return false;
  // The notice is looked up again because it may have been replaced during the wait. Forgetting on
  // the old answer alone would report an end that no longer concerns the group.
  const auto still = notices_.find(group->gid);
  if (still == notices_.end() || still->second.callId != callId) co_return false;
  relayLog(QStringLiteral("gcall ") + groupCallLogId(callId) + QStringLiteral(" in ") + logSid(group->gid) +
           QStringLiteral(": already over"));
  forget(group->gid, callId);
  host_.notifyState();
  co_return true;
}

// The end is announced only if the check here removed the notice, so nothing is sent when the call
// goes on, the relay cannot be reached or the notice is already gone. Rooms return at once, as
// they have no notice.
QCoro::Task<void> GroupCallEngine::endIfOver(CallPtr call) {
  if (!call->group) co_return;
  auto checking = checkOngoing(call->group);
  if (!co_await checking) co_return;
  const SignalJson payload = {{"call_id", call->id().toStdString()}};
  auto sending = signal(call, QStringLiteral("end"), signalBytes(payload));
  co_await sending;
}

}  // namespace velaro::app::calls
