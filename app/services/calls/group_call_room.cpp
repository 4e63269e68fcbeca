/*
 * Runs a call as coroutines that wait on the relay and the media, so the call can end or change
 * seats during a wait; that is why live or sameSeat is asked again before work goes on. connect
 * publishes the local media, stores the seat the relay grants and starts a repeating ping. A ping
 * fetches the roster and passes it through sync to syncNow, which drops peers that left and pulls
 * tracks not yet held into call->pulled. refresh builds the member list from that. A first media
 * failure gives up the seat and goes back through joinNow, and leave hands seats back to the
 * relay.
 */
#include <algorithm>

#include "l10n/localisation.h"
#include "relay_client/relay_exception.h"
#include "runtime/detached.h"
#include "runtime/log.h"
#include "services/calls/group_call_engine.h"
#include "services/calls/group_call_record.h"

// The seat of the current call in the relay's call room: opening it, pinging
// it, following the roster and leaving it.
namespace velaro::app::calls {

namespace {

// Tracks asked for in one pull request: 70 wanted tracks go out as 30, 30 and 10.
constexpr qsizetype kPullBatch = 30;
constexpr int kPullRetries = 3;

QByteArray roomSignalBytes(const nlohmann::ordered_json& json) { return QByteArray::fromStdString(json.dump()); }

}  // namespace

// Tells whether a result that arrives after a wait still belongs to the call's present state. A
// rejoin replaces both media and seat, so an answer to the earlier pair fails here and gets
// dropped.
bool GroupCallEngine::sameSeat(const CallPtr& call, const std::shared_ptr<GroupCallMedia>& media,
                               const GroupCallSeat& seat) const {
  return live(call) && call->media == media && call->seat == seat;
}

// The opener is the request that obtains the seat; joinNow passes one that calls rooms_.join.
// Failures are not caught here but reach the caller. A normal return does not prove a seat, since
// the coroutine also returns quietly once the call is no longer live.
QCoro::Task<void> GroupCallEngine::connect(CallPtr call, Opener opener) {
  auto fetching = turnServers_(call->account);
  const QList<IceServer> servers = co_await fetching;
  if (!live(call)) co_return;
  std::shared_ptr<GroupCallMedia> media(media_());
  // Stored at once so that code ending the call can reach the media. The local pointer keeps it
  // alive across the waits below, even if call->media is moved away meanwhile.
  call->media = media;
  media->showOwnVideo(ownSink_);
  for (auto sink = sinks_.cbegin(); sink != sinks_.cend(); ++sink) media->showVideo(sink.key(), sink.value());
  auto publishing = media->publish(servers, call->info.video);
  const GroupCallPublished published = co_await publishing;
  if (!live(call)) co_return;
  devicesPublished(call, *media);
  // The key is in place before the relay gets the offer and before its answer is applied, so
  // encryption is set up ahead of any media exchange.
  auto encrypting = media->enableEncryption(call->key);
  co_await encrypting;
  if (!live(call)) co_return;
  auto opening = opener(published.sdp, published.tracks);
  const GroupCallJoined joined = co_await opening;

  // Stored before live is asked: the relay has granted the seat even if the call ended during the
  // request, and the leave below needs call->seat to give it back.
  call->seat = joined.seat;
  keepSeat(call);
  // Copied before leaveOldSeat empties the field. After a rejoin the roster may still list our
  // former seat, which the loop must not take for another member.
  const std::optional<GroupCallSeat> old = call->oldSeat;
  leaveOldSeat(call);
  QList<GroupCallPeer> others;
  for (const GroupCallPeer& peer : joined.roster) {
    if (old && peer.pid == old->pid) continue;
    others.append(peer);
    // A peer gets an entry with no tracks yet, so that leave, which reads an empty pulled as
    // nobody else being there, already counts it.
    if (!call->pulledFrom(peer.pid)) call->pulled.emplace_back(peer.pid, QMap<QString, QString>{});
  }
  if (!live(call)) {
    co_await leave(call);
    co_return;
  }
  auto answering = media->applyAnswer(joined.sdp);
  co_await answering;
  if (!live(call) || call->media != media) co_return;
  // The media and the timer hold these callbacks, and the call holds both. A shared pointer in
  // them would form a cycle that keeps the call alive.
  const std::weak_ptr<Call> weak(call);
  media->listen({[this, weak](MediaState state) {
                   if (const CallPtr held = weak.lock()) onMedia(held, state);
                 },
                 [this, weak] {
                   if (const CallPtr held = weak.lock()) refresh(held);
                 },
                 [this, weak] {
                   if (const CallPtr held = weak.lock()) devicesChanged(held);
                 }});
  media->setMuted(call->info.muted);
  update(call, [](GroupCallInfo& info) { info.phase = GroupCallPhase::active; });
  if (!call->buzzed) {
    call->buzzed = true;
    host_.buzz();
  }
  relayLog(QStringLiteral("gcall ") + groupCallLogId(call->id()) + QStringLiteral(": joined, ") +
           QString::number(others.size()) + QStringLiteral(" others"));
  call->pingTimer = clock_.startRepeating(timings_.pingMs, [this, weak] {
    if (const CallPtr held = weak.lock()) spawn(ping(held), QStringLiteral("gcall ping"));
  });
  // syncNow does nothing before the media connects. In that case the roster is dropped here, and
  // the ping that onMedia starts on connecting fetches a newer one.
  if (!call->connected) co_return;
  auto syncing = sync(call, others);
  co_await syncing;
}

// A seat without a camera is a voice seat; one without a microphone listens.
void GroupCallEngine::devicesPublished(const CallPtr& call, const GroupCallMedia& media) {
  // A missing camera counts only in a video call; a voice call has none to miss.
  const std::optional<CaptureProblem> microphone = media.microphoneProblem();
  const bool noCamera = call->info.video && !media.hasCameraTrack();
  if (microphone)
    relayLog(QStringLiteral("gcall ") + groupCallLogId(call->id()) + QStringLiteral(": no microphone"));
  if (noCamera)
    relayLog(QStringLiteral("gcall ") + groupCallLogId(call->id()) + QStringLiteral(": no camera"));
  if (!microphone && !noCamera) return;
  update(call, [&](GroupCallInfo& info) {
    info.microphone = microphone;
    if (!noCamera) return;
    info.cameraAvailable = false;
    info.cameraOn = false;
  });
}

// A capture that ends mid-call leaves the seat going with what is left; a
// camera that went tells the others, as turning it off does.
void GroupCallEngine::devicesChanged(const CallPtr& call) {
  if (!live(call) || !call->media) return;
  // Read first because devicesPublished clears cameraOn. Just the step from on to off is
  // signalled, so a later device change with the camera already off sends nothing.
  const bool cameraWasOn = call->info.cameraOn;
  devicesPublished(call, *call->media);
  if (cameraWasOn && !call->info.cameraOn) signalCamera(call, false);
}

// Joins a call and tells the others. A retryUntil time, as onMedia passes it, allows further
// attempts until then; without one the first failure is final.
QCoro::Task<void> GroupCallEngine::joinNow(CallPtr call, std::optional<qint64> retryUntil) {
  // C++ forbids co_await inside a catch handler, so the failure is kept, sorted in a second try
  // without waits, and the retry with its waits comes after both.
  std::exception_ptr failure;
  try {
    auto connecting = connect(call, [this, call](QString sdp, QList<GroupCallTrack> tracks) {
      return rooms_.join(call->scope(), call->id(), std::move(sdp), std::move(tracks));
    });
    co_await connecting;
  } catch (...) {
    failure = std::current_exception();
  }
  if (!failure) {
    // connect also returns normally when the call ended on the way; without a seat there is no pid
    // to announce.
    if (!live(call) || !call->seat) co_return;
    nlohmann::ordered_json payload = {{"call_id", call->id().toStdString()}, {"pid", call->seat->pid.toStdString()}};
    if (call->info.video) payload["cam"] = call->info.cameraOn;
    auto sending = signal(call, QStringLiteral("join"), roomSignalBytes(payload));
    co_await sending;
    co_return;
  }
  try {
    std::rethrow_exception(failure);
  } catch (const RelayException& refusal) {
    // A refusal by the relay is final and is not retried: 404 means the call is over, so a group's
    // record of it goes too, 409 that it is full.
    if (refusal.status() == 404) {
      if (call->group) {
        forget(call->group->gid, call->id());
        host_.notifyState();
      }
      fail(call, t(QStringLiteral("通话已结束")));
    } else {
      fail(call, t(refusal.status() == 409 ? QStringLiteral("通话人数已满") : QStringLiteral("通话连接失败")));
    }
    co_return;
  } catch (...) {
    relayLog(QStringLiteral("gcall ") + groupCallLogId(call->id()) + QStringLiteral(" join failed: ") +
             logType(std::current_exception()));
  }
  // Failures other than refusals get here. With a seat already granted there is no retry. The
  // deadline is a point in time handed on unchanged, so repeated attempts share one window instead
  // of each starting a new one.
  if (retryUntil && live(call) && !call->seat && clock_.nowMs() < *retryUntil) {
    if (std::shared_ptr<GroupCallMedia> media = std::move(call->media)) {
      // The listeners go first, so that closing this media cannot report back into the call while
      // the next attempt is being prepared.
      media->listen({});
      co_await media->close();
    }
    co_await clock_.sleep(timings_.rejoinPauseMs);
    if (!live(call)) co_return;
    auto joining = joinNow(call, retryUntil);
    co_await joining;
    co_return;
  }
  fail(call, t(QStringLiteral("通话连接失败")));
}

// The first connected state starts a ping at once, which brings the first sync without waiting for
// the timer. The first failure leads to a rejoin; a later one finds rejoined set and fails the
// call.
void GroupCallEngine::onMedia(const CallPtr& call, MediaState state) {
  if (!live(call)) return;
  if (state == MediaState::connected && !call->connected) {
    call->connected = true;
    spawn(ping(call), QStringLiteral("gcall ping"));
  } else if (state == MediaState::failed && call->rejoined) {
    fail(call, t(QStringLiteral("通话连接失败")));
  } else if (state == MediaState::failed) {
    relayLog(QStringLiteral("gcall ") + groupCallLogId(call->id()) + QStringLiteral(": media failed, rejoining"));
    call->rejoined = true;
    call->connected = false;
    call->pingTimer.cancel();
    call->retryTimer.cancel();
    call->retries = 0;
    // With media and seat taken off the call, sameSeat turns false for pulls and pings still under
    // way. The seat moves to oldSeat, which connect gives back once the relay has granted a new
    // one, and pulled is cleared because the new media has to pull the tracks again.
    std::shared_ptr<GroupCallMedia> lost = std::move(call->media);
    call->oldSeat = std::exchange(call->seat, std::nullopt);
    call->pulled.clear();
    closeMedia(std::move(lost));
    update(call, [](GroupCallInfo& info) {
      info.phase = GroupCallPhase::joining;
      info.members.clear();
    });
    spawn(joinNow(call, clock_.nowMs() + timings_.rejoinWindowMs), QStringLiteral("gcall rejoin"));
  }
}

QCoro::Task<void> GroupCallEngine::ping(CallPtr call) {
  if (!live(call) || !call->seat) co_return;
  // Seat and media are noted before the wait, so that a late 404 for a seat since given up cannot
  // end a call that has rejoined. Other failures change nothing, and the next ping tries again.
  const GroupCallSeat seat = *call->seat;
  const std::shared_ptr<GroupCallMedia> media = call->media;
  std::optional<QList<GroupCallPeer>> roster;
  bool gone = false;
  try {
    auto pinging = rooms_.ping(call->scope(), call->id(), seat);
    roster = co_await pinging;
  } catch (const RelayException& refusal) {
    gone = refusal.status() == 404;
  } catch (...) {
    relayLog(QStringLiteral("gcall ping failed: ") + logType(std::current_exception()));
  }
  if (roster) {
    auto syncing = sync(call, std::move(*roster));
    co_await syncing;
  } else if (gone && sameSeat(call, media, seat)) {
    relayLog(QStringLiteral("gcall ") + groupCallLogId(call->id()) + QStringLiteral(": no longer in the call"));
    end(call, t(QStringLiteral("通话已结束")));
    co_await endIfOver(call);
  }
}

QCoro::Task<void> GroupCallEngine::sync(CallPtr call, QList<GroupCallPeer> roster) {
  // syncNow takes call and roster by value, so its coroutine does not depend on the lambda's
  // captures once it has started.
  auto queued = call->syncs.run([this, call, roster]() { return syncNow(call, roster); });
  co_await queued;
}

// Returns false if the seat changed during a wait, which tells syncNow to stop; a failed request
// throws instead. When the relay sends an offer, its answer must go back through renegotiate
// before the tracks are recorded.
QCoro::Task<bool> GroupCallEngine::pullBatch(CallPtr call, std::shared_ptr<GroupCallMedia> media,
                                             GroupCallSeat seat, QList<GroupCallWanted> batch) {
  auto pulling = rooms_.pull(call->scope(), call->id(), seat, batch);
  const GroupCallPull pulled = co_await pulling;
  if (!sameSeat(call, media, seat)) co_return false;
  if (pulled.sdp) {
    auto answering = media->answerOffer(*pulled.sdp);
    const QString answer = co_await answering;
    if (!sameSeat(call, media, seat)) co_return false;
    auto renegotiating = rooms_.renegotiate(call->scope(), call->id(), seat, answer);
    co_await renegotiating;
    if (!sameSeat(call, media, seat)) co_return false;
  }
  for (const GroupCallPulledTrack& track : pulled.tracks) {
    // A track without a mid is not recorded, so the next sync finds it missing and asks for it
    // again.
    if (!track.mid) continue;
    QMap<QString, QString>* tracks = call->pulledFrom(track.pid);
    if (!tracks) tracks = &call->pulled.emplace_back(track.pid, QMap<QString, QString>{}).second;
    tracks->insert(track.name, *track.mid);
  }
  co_return true;
}

QCoro::Task<void> GroupCallEngine::syncNow(CallPtr call, QList<GroupCallPeer> roster) {
  if (!live(call) || !call->media || !call->seat || !call->connected) co_return;
  const std::shared_ptr<GroupCallMedia> media = call->media;
  const GroupCallSeat seat = *call->seat;
  std::erase_if(call->pulled, [&roster](const auto& entry) {
    return std::ranges::none_of(roster, [&entry](const GroupCallPeer& peer) { return peer.pid == entry.first; });
  });
  // Collects what the roster offers and pulled lacks: if a peer lists audio and video and audio is
  // held, just video is wanted.
  QList<GroupCallWanted> wanted;
  for (const GroupCallPeer& peer : roster) {
    const QMap<QString, QString>* held = call->pulledFrom(peer.pid);
    for (const QString& name : peer.tracks) {
      if (!held || !held->contains(name)) wanted.append({name, peer.pid});
    }
  }
  bool failed = false;
  for (qsizetype from = 0; from < wanted.size(); from += kPullBatch) {
    bool same = true;
    try {
      auto batch = pullBatch(call, media, seat, wanted.mid(from, kPullBatch));
      same = co_await batch;
    } catch (...) {
      relayLog(QStringLiteral("gcall pull failed: ") + logType(std::current_exception()));
      // same is still true after an exception, so the remaining batches are tried even though this
      // one failed.
      failed = true;
    }
    if (!same) co_return;
  }
  if (failed) {
    retryPull(call);
  } else {
    call->retries = 0;
  }
  if (!call->pulled.empty()) call->aloneTimer.cancel();
  refresh(call);
}

// Retries by pinging rather than repeating the batch, so it works from a fresh roster. The waits
// double, 1000, 2000, then 4000, and stop after three until a sync without failures resets the
// count.
void GroupCallEngine::retryPull(const CallPtr& call) {
  if (!live(call) || call->retryTimer.isActive() || call->retries >= kPullRetries) return;
  ++call->retries;
  call->retryTimer = clock_.startTimer(1000LL << (call->retries - 1), [this, weak = std::weak_ptr<Call>(call)] {
    if (const CallPtr held = weak.lock()) spawn(ping(held), QStringLiteral("gcall ping"));
  });
}

void GroupCallEngine::refresh(const CallPtr& call) {
  if (!live(call)) return;
  QList<GroupCallMember> members;
  for (const auto& [pid, tracks] : call->pulled) {
    GroupCallMember member{pid, std::nullopt, std::nullopt};
    if (const auto sid = call->pidSids.constFind(pid); sid != call->pidSids.constEnd()) member.sid = *sid;
    const auto video = tracks.constFind(QStringLiteral("video"));
    const auto cam = call->cams.constFind(pid);
    // A peer that has sent no camera state counts as having its camera on; the stream then depends
    // on the pulled track and the media alone.
    const bool cameraOff = cam != call->cams.constEnd() && !cam->on;
    if (video != tracks.constEnd() && !cameraOff && call->media && call->media->hasRemoteStream(*video)) {
      member.stream = *video;
    }
    members.append(std::move(member));
  }
  update(call, [&members](GroupCallInfo& info) { info.members = std::move(members); });
}

void GroupCallEngine::leaveOldSeat(const CallPtr& call) {
  // Emptying the field while reading it means that a seat is given back once, whether connect or
  // leave gets here first.
  const std::optional<GroupCallSeat> old = std::exchange(call->oldSeat, std::nullopt);
  if (!old) return;
  // The lambda captures nothing on purpose: parameters live in the coroutine's frame, while
  // captures would vanish with the lambda object at the end of this function.
  auto leaving = [](GroupCallRooms& rooms, CallScope scope, QString callId, GroupCallSeat seat) -> QCoro::Task<void> {
    auto left = logTypeOnFailure(rooms.leave(std::move(scope), std::move(callId), std::move(seat)),
                                 QStringLiteral("gcall leave old seat failed: "));
    co_await left;
  };
  spawn(leaving(rooms_, call->scope(), call->id(), *old), QStringLiteral("gcall leave old seat"));
}

QCoro::Task<void> GroupCallEngine::leave(CallPtr call) {
  leaveOldSeat(call);
  // Taken off the call before the first wait, so a second leave running meanwhile finds no seat
  // and returns.
  const std::optional<GroupCallSeat> seat = std::exchange(call->seat, std::nullopt);
  if (!seat) co_return;
  keepSeat(call);
  // Decided before the waits, during which pulled may change. If others were there, endIfOver
  // settles whether the call is over; if not, the last member drops the record and signals the end
  // itself.
  const bool nobodyElse = call->pulled.empty();
  auto leaving = logTypeOnFailure(rooms_.leave(call->scope(), call->id(), *seat), QStringLiteral("gcall leave failed: "));
  co_await leaving;
  const nlohmann::ordered_json left = {{"call_id", call->id().toStdString()}, {"pid", seat->pid.toStdString()}};
  auto sendingLeave = signal(call, QStringLiteral("leave"), roomSignalBytes(left));
  co_await sendingLeave;
  if (!nobodyElse) {
    auto ending = endIfOver(call);
    co_await ending;
    co_return;
  }
  if (call->group) forget(call->group->gid, call->id());
  const nlohmann::ordered_json ended = {{"call_id", call->id().toStdString()}};
  auto sendingEnd = signal(call, QStringLiteral("end"), roomSignalBytes(ended));
  co_await sendingEnd;
  host_.notifyState();
}

}  // namespace velaro::app::calls
