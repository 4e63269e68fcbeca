/*
 * Lets a test play what the group call engine talks to and read afterwards what it was asked. The
 * rooms note a request first and then answer it from a handler that a test can replace, while the
 * host collects outgoing signals and holds the engine's handlers, through which incoming ones are
 * delivered. A seat's media writes into a record that it shares with the test. No answer takes
 * time, except that a create can be held at its gate.
 */
#pragma once

#include <QList>
#include <QSet>
#include <QString>
#include <functional>
#include <map>
#include <memory>
#include <vector>

#include "relay_client/one_shot.h"
#include "services/calls/call_media.h"
#include "services/calls/group_call_media.h"
#include "services/calls/group_call_ports.h"

// The far sides of the group call engine: the relay's call rooms, the state
// with its messaging engines, and the media of each seat, played by the test.
namespace velaro::app::calls::testing {

// One shape serves all verbs, and fields that a verb does not use stay empty. A create or a join,
// for example, has no seat yet.
struct RoomRequest {
  QString verb;  // "create", "join", "pull", "renegotiate", "ping", "ring", "leave", "count"
  CallScope scope;
  QString callId;
  GroupCallSeat seat;
  QStringList ring;
  QList<GroupCallWanted> wanted;
  QString sdp;
};

// Answers every request at once from its handler; a handler may throw.
class FakeGroupCallRooms final : public GroupCallRooms {
 public:
  QCoro::Task<GroupCallJoined> create(CallScope scope, QString callId, QStringList ring, QString sdp,
                                      QList<GroupCallTrack>, bool) override {
    // Recorded before the gate, so a test can see the request while it is still unanswered.
    record({"create", std::move(scope), callId, {}, std::move(ring), {}, std::move(sdp)});
    if (createGate) co_await *createGate;
    // Read only after the gate opened, so a test may replace the handler in the meantime. If it
    // throws, the exception reaches the engine from the awaited task, as with the other handlers.
    co_return onCreate();
  }
  QCoro::Task<GroupCallJoined> join(CallScope scope, QString callId, QString sdp, QList<GroupCallTrack>) override {
    record({"join", std::move(scope), callId, {}, {}, {}, std::move(sdp)});
    co_return onJoin();
  }
  QCoro::Task<GroupCallPull> pull(CallScope scope, QString callId, GroupCallSeat seat,
                                  QList<GroupCallWanted> wanted) override {
    // The wanted tracks are copied and not moved, because the handler below still needs them.
    record({"pull", std::move(scope), callId, seat, {}, wanted, {}});
    co_return onPull(wanted);
  }
  QCoro::Task<void> renegotiate(CallScope scope, QString callId, GroupCallSeat seat, QString sdp) override {
    record({"renegotiate", std::move(scope), callId, seat, {}, {}, std::move(sdp)});
    co_return;
  }
  QCoro::Task<QList<GroupCallPeer>> ping(CallScope scope, QString callId, GroupCallSeat seat) override {
    record({"ping", std::move(scope), callId, seat, {}, {}, {}});
    co_return onPing();
  }
  QCoro::Task<void> ring(CallScope scope, QString callId, GroupCallSeat seat, QStringList sids) override {
    // The SIDs are noted in the ring field, the same one that a create uses.
    record({"ring", std::move(scope), callId, seat, std::move(sids), {}, {}});
    co_return;
  }
  QCoro::Task<void> leave(CallScope scope, QString callId, GroupCallSeat seat) override {
    record({"leave", std::move(scope), callId, seat, {}, {}, {}});
    co_return;
  }
  // An empty result means that the relay does not know the call, which differs from a count of 0.
  QCoro::Task<std::optional<qint64>> count(GroupScope scope, QString callId) override {
    record({"count", std::move(scope), callId, {}, {}, {}, {}});
    co_return onCount();
  }

  // Returns copies in the order of the requests; a list taken earlier does not grow with later
  // ones.
  QList<RoomRequest> of(const QString& verb) const {
    QList<RoomRequest> out;
    for (const RoomRequest& request : requests) {
      if (request.verb == verb) out.append(request);
    }
    return out;
  }
  QStringList verbs() const {
    QStringList out;
    for (const RoomRequest& request : requests) out.append(request.verb);
    return out;
  }

  std::vector<RoomRequest> requests;
  // Counts seats handed out by create and join together, so a rejoin gets a pid that differs from
  // the first.
  int seats = 0;
  // This and onJoin capture the object itself, so they must not be copied out of a rooms object
  // that is then destroyed.
  std::function<GroupCallJoined()> onCreate = [this] { return newSeat({}); };
  std::function<GroupCallJoined()> onJoin = [this] { return newSeat({}); };
  // Captures nothing, so a test can take this default back from a temporary object. The mid it
  // makes up is the seat and the track name, as in "p1/video".
  std::function<GroupCallPull(const QList<GroupCallWanted>&)> onPull = [](const QList<GroupCallWanted>& wanted) {
    GroupCallPull pull;
    for (const GroupCallWanted& track : wanted) pull.tracks.append({track.pid + "/" + track.name, track.name, track.pid});
    return pull;
  };
  std::function<QList<GroupCallPeer>()> onPing = [] { return QList<GroupCallPeer>{}; };
  std::function<std::optional<qint64>()> onCount = [] { return std::optional<qint64>(1); };
  std::shared_ptr<OneShot<bool>> createGate;

  // The first call gives the seat pid1 with pt1, the second pid2 with pt2. The roster is what the
  // joining seat finds in the room.
  GroupCallJoined newSeat(QList<GroupCallPeer> roster) {
    ++seats;
    return {{QStringLiteral("pid%1").arg(seats), QStringLiteral("pt%1").arg(seats)}, "answer", std::move(roster)};
  }

 private:
  void record(RoomRequest request) { requests.push_back(std::move(request)); }
};

struct SentGroupSignal {
  QString to;  // the friend's SID; empty for a group message
  QString kind;
  QByteArray payload;
};

class FakeGroupCallHost final : public GroupCallHost {
 public:
  bool isLocalAccount(const QString& sid) const override { return localSids.contains(sid); }
  void notifyState() override { ++stateNotices; }
  void buzz() override { ++buzzes; }
  // A friend whom a test lists as unreachable is answered with null, just like a SID that is no
  // friend at all.
  FriendPtr reachableFriend(const AccountPtr& account, const QString& sid) const override {
    for (const FriendPtr& contact : account->friends) {
      if (contact->sid == sid && !unreachable.contains(sid)) return contact;
    }
    return nullptr;
  }
  QCoro::Task<void> sendGroupSignal(AccountPtr, GroupPtr, QString kind, QByteArray payload) override {
    sent.push_back({{}, std::move(kind), std::move(payload)});
    co_return;
  }
  QCoro::Task<void> sendRoomSignal(AccountPtr, FriendPtr contact, QString kind, QByteArray payload) override {
    sent.push_back({contact->sid, std::move(kind), std::move(payload)});
    co_return;
  }
  // An engine made later replaces the handlers of the one before, so signals reach the newest
  // engine.
  void setSignalHandlers(GroupSignalHandler group, RoomSignalHandler room) override {
    groupHandler = std::move(group);
    roomHandler = std::move(room);
  }
  // The files outlive the engine, as they outlive a program.
  void keepNotices(const QString& accountSid, models::Json json) override { kept[accountSid] = std::move(json); }
  // An account for which nothing was kept gives nullopt and not an empty document.
  QCoro::Task<std::optional<models::Json>> keptNotices(AccountPtr account) override {
    const auto found = kept.find(account->sid());
    if (found == kept.end()) co_return std::nullopt;
    co_return found->second;
  }

  QStringList kinds() const {
    QStringList out;
    for (const SentGroupSignal& signal : sent) out.append(signal.kind);
    return out;
  }

  QSet<QString> localSids;
  QSet<QString> unreachable;
  int stateNotices = 0;
  int buzzes = 0;
  std::vector<SentGroupSignal> sent;
  // Keyed by the account's SID. A test can also fill it directly to play what an earlier program
  // left behind.
  std::map<QString, models::Json> kept;
  GroupSignalHandler groupHandler;
  RoomSignalHandler roomHandler;
};

// What one seat's media was asked, kept after the engine let go of it.
struct GroupMediaRecord {
  // Texts such as "mute" or "answer <sdp>" in the order of the calls, for checks on whether and
  // when something was asked.
  QStringList steps;
  // Filled by listen(); a test calls these to play the media's own events.
  GroupCallMediaEvents events;
  QByteArray key;
  bool closed = false;
  // A test adds the mids for which video is said to arrive. A mid that was pulled but is not
  // listed here shows no stream.
  QSet<QString> remoteMids;
  bool camera = true;
  std::optional<CaptureProblem> microphone;
};

class FakeGroupCallMedia final : public GroupCallMedia {
 public:
  explicit FakeGroupCallMedia(std::shared_ptr<GroupMediaRecord> record, bool failPublish = false)
      : record_(std::move(record)), failPublish_(failPublish) {}

  // The step is noted before a failure is thrown, so the attempt stays visible. Audio is always
  // offered as mid 0, and video as mid 1 only when asked for, whatever the record says about the
  // camera.
  QCoro::Task<GroupCallPublished> publish(QList<IceServer>, bool video) override {
    record_->steps.append(video ? "publish video" : "publish");
    if (failPublish_) throw CallMediaException(QStringLiteral("无法使用麦克风"));
    GroupCallPublished published{"offer", {{"0", "audio"}}};
    if (video) published.tracks.append(GroupCallTrack{"1", "video"});
    co_return published;
  }
  QCoro::Task<void> applyAnswer(QString sdp) override {
    record_->steps.append("answer " + sdp);
    co_return;
  }
  // The answer repeats the offer, so a test can tell from a renegotiate request which offer it
  // belongs to.
  QCoro::Task<QString> answerOffer(QString sdp) override {
    record_->steps.append("offer " + sdp);
    co_return QStringLiteral("answer to ") + sdp;
  }
  QCoro::Task<void> enableEncryption(const SecretBytes& key) override {
    record_->steps.append("encrypt");
    // Copied into plain bytes, so that a test can compare the key after the engine has let go of
    // its own.
    record_->key = key.view().toByteArray();
    co_return;
  }
  void setMuted(bool muted) override { record_->steps.append(muted ? "mute" : "unmute"); }
  void setSpeaker(bool on) override { record_->steps.append(on ? "speaker on" : "speaker off"); }
  void setCamera(bool on) override { record_->steps.append(on ? "camera on" : "camera off"); }
  void switchCamera() override { record_->steps.append("switch camera"); }
  // This and the microphone's state are read from the record at each call, so a test can let a
  // device fail in the middle of a call.
  bool hasCameraTrack() const override { return record_->camera; }
  std::optional<CaptureProblem> microphoneProblem() const override { return record_->microphone; }
  bool hasRemoteStream(const QString& mid) const override { return record_->remoteMids.contains(mid); }
  // A null sink means that the video is taken off the screen, which is noted as a step of its own.
  void showVideo(const QString& mid, QVideoSink* sink) override {
    record_->steps.append(sink ? "show " + mid : "hide " + mid);
  }
  // Unlike above, taking our own picture away leaves no step.
  void showOwnVideo(QVideoSink* sink) override {
    if (sink) record_->steps.append("show own");
  }
  void listen(GroupCallMediaEvents events) override { record_->events = std::move(events); }
  QCoro::Task<void> close() override {
    record_->closed = true;
    co_return;
  }

 private:
  std::shared_ptr<GroupMediaRecord> record_;
  bool failPublish_;
};

}  // namespace velaro::app::calls::testing
