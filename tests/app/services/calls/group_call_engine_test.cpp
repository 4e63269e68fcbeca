/*
 * Runs the group call engine through whole calls in one process, with virtual time in place of
 * waiting and fakes in place of the relay, the messaging layer and the devices. A test acts
 * through the engine's own methods, through signals passed to the handlers the engine left at the
 * host, or through events of a seat's media. It then reads back the requests, the sent signals and
 * the snapshot that call() returns. The engine's work is asynchronous, so the fixture's helpers
 * pump the event loop after an input, and timeouts pass only when a test advances the clock.
 */
#include "services/calls/group_call_engine.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <QCoreApplication>

#include "group_call_fakes.h"
#include "models/base64url.h"
#include "network/transport_errors.h"
#include "relay_client/relay_exception.h"
#include "runtime/errors.h"
#include "runtime/virtual_clock.h"
#include "support/log_capture.h"
#include "support/qt_await.h"

namespace velaro::app::calls {
namespace VELARO_FILE_SCOPE {

using namespace calls::testing;
using velaro::testing::await;

const QString kMe = "S-me";
// Call keys must have exactly 32 bytes: the tests below show starts with 31 or 33 refused, and a
// kept notice with 31 left out.
const QByteArray kKey(32, '\x07');

// Builds the payload of a gcall_start as another member would send it. A ring without SIDs is
// still written as an empty array; such a start makes the call known to the group but does not
// ring here, which several tests use to set up a call that can be joined.
QByteArray startSignal(const QString& callId, const QString& pid, const QStringList& ring, bool video = false,
                       const QByteArray& key = kKey) {
  nlohmann::ordered_json json = {{"call_id", callId.toStdString()},
                                 {"media", video ? "video" : "voice"},
                                 {"key", models::toBase64Url(key).toStdString()},
                                 {"pid", pid.toStdString()},
                                 {"ring", nlohmann::json::array()}};
  for (const QString& sid : ring) json["ring"].push_back(sid.toStdString());
  return QByteArray::fromStdString(json.dump());
}

// Serves the signals that name just a call, or a call and one seat. Without a pid the field is
// left out, not written as null.
QByteArray callIdSignal(const QString& callId, std::optional<QString> pid = {}) {
  nlohmann::ordered_json json = {{"call_id", callId.toStdString()}};
  if (pid) json["pid"] = pid->toStdString();
  return QByteArray::fromStdString(json.dump());
}

nlohmann::json parsed(const QByteArray& payload) { return nlohmann::json::parse(payload.toStdString()); }

// Parses into ordered_json because plain nlohmann::json sorts its keys, which would hide the order
// in which the engine wrote them.
std::vector<std::string> keysOf(const QByteArray& payload) {
  std::vector<std::string> keys;
  const auto json = nlohmann::ordered_json::parse(payload.toStdString());
  for (const auto& [key, value] : json.items()) keys.push_back(key);
  return keys;
}

// Seats are named p1 to p<count> and share the same track list, so 30 seats with audio and video
// give 60 tracks to pull.
QList<GroupCallPeer> peersWithTracks(int count, const QStringList& tracks) {
  QList<GroupCallPeer> peers;
  for (int i = 1; i <= count; ++i) peers.append({QStringLiteral("p%1").arg(i), tracks});
  return peers;
}

// Holds one account with three friends and the group G1, plus the fakes around the engine. The
// fakes belong to the fixture and not to the engine, so requests, sent signals and kept notices
// add up across engines within one test.
class GroupCallEngineTest : public ::testing::Test {
 protected:
  GroupCallEngineTest()
      : master("m", SecretBytes::copyOf(QByteArray(32, 1))),
        account(std::make_shared<models::SubAccount>(SubAccountKeys{.sid = kMe, .uid = "u"}, master)),
        group(std::make_shared<models::Group>("G1", 0, QByteArray())) {
    master.subs = {account};
    for (const char* sid : {"S-a", "S-b", "S-c"}) account->friends.append(std::make_shared<models::Friend>(sid));
    group->token = QByteArray(32, '\x05');
    account->groups = {group};
    startEngine();
  }

  // A new engine over the same far sides, as a program started again finds them.
  void startEngine() {
    // The old engine must be gone before the next is built. Without the reset, make_unique would
    // construct the new one while the old still lived on the same host, rooms and clock.
    engine.reset();
    engine = std::make_unique<GroupCallEngine>(
        host, rooms, clock, [](AccountPtr) -> QCoro::Task<QList<IceServer>> { co_return QList<IceServer>{}; },
        [this] {
          // The record is shared by the fixture and the fake, so media[0] is the first seat and
          // media.back() the newest. Device states and failPublish are read at this moment:
          // changing the fixture's fields later affects the next seat only.
          media.push_back(std::make_shared<GroupMediaRecord>());
          media.back()->camera = deviceCamera;
          media.back()->microphone = deviceMicrophone;
          return std::make_unique<FakeGroupCallMedia>(media.back(), failPublish);
        });
    // Collects the phase at every notification, so a phase that was passed between two checks can
    // still be found. Repeats are possible, and a notification without a call adds nothing.
    engine->addListener([this] {
      if (const auto call = engine->call()) phases.append(call->phase);
    });
  }

  // One resumed coroutine may queue the next, so a single round of events would not be enough for
  // a chain of them. The virtual clock does not move here.
  static void settle() {
    for (int i = 0; i < 20; ++i) QCoreApplication::processEvents();
  }
  // Moves the virtual time and then lets the work that it woke finish, so that a check right after
  // it sees the result.
  void advance(qint64 ms) {
    clock.advance(ms);
    settle();
  }
  // Needs a call to exist, since it dereferences the optional unchecked. A call that has ended
  // still counts for 1.5 s, which is how the tests read its endText.
  GroupCallInfo info() const { return *engine->call(); }
  // Delivers a group message to the engine as if it had just arrived. A tsMs of 0 means the
  // present virtual time, so the real timestamp 0 cannot be passed this way.
  void groupSignal(const QString& sender, const QString& kind, const QByteArray& payload, qint64 tsMs = 0) {
    host.groupHandler(account, group, sender, kind, payload, tsMs ? tsMs : clock.nowMs());
    settle();
  }
  // Looks the sender up among the account's friends, because the room handler takes a friend and
  // not a SID. For a sender who is not a friend, the handler gets a null pointer.
  void roomSignal(const QString& sender, const QString& kind, const QByteArray& payload) {
    FriendPtr from;
    for (const FriendPtr& contact : account->friends) {
      if (contact->sid == sender) from = contact;
    }
    host.roomHandler(account, from, kind, payload, clock.nowMs());
    settle();
  }
  // Reaches the newest seat only: after a rejoin, the event goes to the new media and no longer to
  // the one that failed.
  void mediaState(MediaState state) {
    media.back()->events.state(state);
    settle();
  }
  // The call is active once the room is created, while the media has not yet reported a
  // connection; tests that need pings and pulls send that state themselves. A failing ASSERT
  // returns from this helper only, so the test's own body would go on.
  void startActive(QStringList ring = {"S-a"}, bool video = false) {
    await(engine->start(account, group, std::move(ring), video));
    settle();
    ASSERT_EQ(info().phase, GroupCallPhase::active);
  }
  // Gives the number of tracks per pull request, in the order of the requests.
  QList<qsizetype> pullSizes() const {
    QList<qsizetype> sizes;
    for (const RoomRequest& pull : rooms.of("pull")) sizes.append(pull.wanted.size());
    return sizes;
  }

  VirtualClock clock;
  models::MasterAccount master;
  AccountPtr account;
  GroupPtr group;
  FakeGroupCallHost host;
  FakeGroupCallRooms rooms;
  std::vector<std::shared_ptr<GroupMediaRecord>> media;
  // This and the two device fields below must be set before the call starts, as they are copied
  // into the seat's media when it is made.
  bool failPublish = false;
  bool deviceCamera = true;
  std::optional<CaptureProblem> deviceMicrophone;
  QList<GroupCallPhase> phases;
  // Declared last so that it is destroyed first, while the clock, the fakes and the phases its
  // listener writes to still exist.
  std::unique_ptr<GroupCallEngine> engine;
};

TEST_F(GroupCallEngineTest, AStartedCallCreatesTheRoomSignalsAndHangsUpWhenNobodyCameWithinAMinute) {
  // S-local is one of this program's own accounts, so the engine takes it out of the ring: the
  // room request and the invites name S-a alone.
  host.localSids = {"S-local"};
  startActive({"S-a", "S-local"});
  ASSERT_EQ(rooms.of("create").size(), 1);
  EXPECT_EQ(rooms.of("create")[0].ring, QStringList({"S-a"}));
  EXPECT_EQ(std::get<GroupScope>(rooms.of("create")[0].scope).gid, "G1");
  EXPECT_EQ(host.kinds(), QStringList({"gcall_start"}));
  // The frames are keyed with the key that the start signal carries.
  EXPECT_EQ(models::toBase64Url(media[0]->key).toStdString(), parsed(host.sent[0].payload)["key"]);
  // The order of the keys is checked too. A voice start has no "cam" field; the video start of a
  // room call below has one.
  EXPECT_EQ(keysOf(host.sent[0].payload), (std::vector<std::string>{"call_id", "media", "key", "pid", "ring"}));
  EXPECT_EQ(parsed(host.sent[0].payload)["pid"], "pid1");
  EXPECT_EQ(engine->ongoing("G1"), (GroupCallNotice{info().callId, false, kMe}));
  EXPECT_EQ(info().invites, (QList<GroupCallInvite>{{clock.nowMs(), kMe, "S-a"}}));
  EXPECT_EQ(host.buzzes, 1);

  // Tests both sides of the limit: the call is still active at 59,999 ms and over at 60,000 ms.
  advance(59'999);
  EXPECT_EQ(info().phase, GroupCallPhase::active);
  advance(1);
  EXPECT_EQ(info().endText, std::optional<QString>("通话已结束"));
  EXPECT_EQ(host.kinds(), QStringList({"gcall_start", "gcall_leave", "gcall_end"}));
  EXPECT_EQ(rooms.of("leave").size(), 1);
  EXPECT_EQ(engine->ongoing("G1"), std::nullopt);
  EXPECT_TRUE(media[0]->closed);
  // The ended call stays readable for 1.5 s with its text, and only then does call() become empty.
  advance(1'500);
  EXPECT_EQ(engine->call(), std::nullopt);
}

// 30 seats with two tracks and one with audio only make 30 * 2 + 1 = 61 tracks, hence pulls of 30,
// 30 and 1. An SDP in a pull's answer is an offer that has to be answered through renegotiate.
TEST_F(GroupCallEngineTest, ARosterOf61NewTracksIsPulledInBatchesOf30_30And1AndRenegotiatedByOffer) {
  startActive();
  QList<GroupCallPeer> roster = peersWithTracks(30, {"audio", "video"});
  roster.append(GroupCallPeer{"p31", {"audio"}});
  // Captured by reference, so that the later changes to the roster are what the next ping answers.
  rooms.onPing = [&roster] { return roster; };
  rooms.onPull = [](const QList<GroupCallWanted>& wanted) {
    GroupCallPull pull;
    // Only the first batch comes back with an offer, so exactly one renegotiation must follow from
    // the three pulls.
    if (wanted.size() == 30 && wanted[0].pid == "p1") pull.sdp = "relay offer";
    for (const GroupCallWanted& track : wanted) {
      // The video of p2 comes back without a mid, which the engine must treat as not yet pulled.
      const bool withMid = !(track.pid == "p2" && track.name == "video");
      pull.tracks.append({withMid ? std::optional<QString>(track.pid + "/" + track.name) : std::nullopt, track.name,
                          track.pid});
    }
    return pull;
  };
  media[0]->remoteMids = {"p1/video"};
  EXPECT_TRUE(rooms.of("pull").isEmpty());  // nothing is pulled before the media connects
  mediaState(MediaState::connected);

  EXPECT_EQ(pullSizes(), (QList<qsizetype>{30, 30, 1}));
  ASSERT_EQ(rooms.of("renegotiate").size(), 1);
  EXPECT_EQ(rooms.of("renegotiate")[0].sdp, "answer to relay offer");
  EXPECT_TRUE(media[0]->steps.contains("offer relay offer"));
  ASSERT_EQ(info().members.size(), 31);
  // No signal has told whose seat p1 is, so its sid is empty. Its stream is set because the mid
  // was pulled and the media reports a remote stream for it.
  EXPECT_EQ(info().members[0], (GroupCallMember{"p1", std::nullopt, QString("p1/video")}));
  EXPECT_EQ(info().members[1].stream, std::nullopt);

  // A camera turned off hides the seat's video; the mid stays pulled.
  groupSignal("S-a", "gcall_camera",
              QByteArray::fromStdString(nlohmann::json{{"call_id", info().callId.toStdString()}, {"pid", "p1"},
                                                       {"on", false}}.dump()));
  EXPECT_EQ(info().members[0].stream, std::nullopt);

  // Only the track that came without a mid is asked for again; a seat gone
  // from the roster is forgotten and pulled afresh when it returns.
  roster.removeLast();
  // A leave signal makes the engine read the roster again at once, without waiting for the
  // periodic ping, and the open video of p2 goes out as a pull of one track.
  groupSignal("S-a", "gcall_leave", callIdSignal(info().callId, "p31"));
  EXPECT_EQ(pullSizes(), (QList<qsizetype>{30, 30, 1, 1}));
  EXPECT_EQ(rooms.of("pull").last().wanted[0], (GroupCallWanted{"video", "p2"}));
  EXPECT_EQ(info().members.size(), 30);
  roster.append(GroupCallPeer{"p31", {"audio"}});
  groupSignal("S-a", "gcall_join", callIdSignal(info().callId, "p31"));
  // The video of p2 was again answered without a mid, so it is still wanted beside the audio of
  // the returned p31.
  EXPECT_EQ(rooms.of("pull").last().wanted, (QList<GroupCallWanted>{{"video", "p2"}, {"audio", "p31"}}));
  // The sender of a join signal is taken as the owner of the seat it names.
  EXPECT_EQ(info().members.last().sid, std::optional<QString>("S-a"));
}

// A retry repeats the whole sync, which begins with a ping, so the number of pings shows the
// retries: one at the connection and one after each of the three waits.
TEST_F(GroupCallEngineTest, FailedPullsAreRetriedAfter1_2And4SecondsThenWaitForTheNextPing) {
  startActive();
  rooms.onPing = [] { return peersWithTracks(1, {"audio"}); };
  rooms.onPull = [](const QList<GroupCallWanted>&) -> GroupCallPull {
    throw TimeoutException(QStringLiteral("POST pull"), 15'000);
  };
  velaro::testing::LogCapture log;
  mediaState(MediaState::connected);
  EXPECT_EQ(rooms.of("ping").size(), 1);
  for (const qint64 wait : {1'000, 2'000, 4'000}) {
    // Stops one millisecond short of the wait and then completes it, so a retry that came too
    // early would be caught as well as one that came late.
    advance(wait - 1);
    const auto before = rooms.of("ping").size();
    advance(1);
    EXPECT_EQ(rooms.of("ping").size(), before + 1) << wait;
  }
  // 27 s after the connection there are still four pings, which shows that the third retry was the
  // last one.
  advance(20'000);
  EXPECT_EQ(rooms.of("ping").size(), 4);
  EXPECT_TRUE(log.lines().contains("[relay] gcall pull failed: TimeoutException"));
  // A clean sync resets the count.
  rooms.onPull = FakeGroupCallRooms().onPull;
  // 1 + 2 + 4 + 20 + 3 = 30 s since the media connected, so the fifth ping is the periodic one.
  // Its pull succeeds and the seat is listed.
  advance(3'000);  // the 30 s ping
  EXPECT_EQ(rooms.of("ping").size(), 5);
  EXPECT_EQ(info().members.size(), 1);
}

// A rejoin replaces everything the seat had: new media, a new join and a new pid, while the old
// seat is left at the relay. It is allowed once in a call, so a second failure is final.
TEST_F(GroupCallEngineTest, TheFirstMediaFailureRejoinsOnceWithANewSeatAndTheSecondEndsTheCall) {
  startActive();
  rooms.onPing = [] { return peersWithTracks(1, {"audio"}); };
  mediaState(MediaState::connected);
  ASSERT_EQ(info().members.size(), 1);
  // The create took pid1, so the next seat that newSeat hands out is pid2.
  rooms.onJoin = [this] { return rooms.newSeat(peersWithTracks(1, {"audio"})); };

  mediaState(MediaState::failed);
  EXPECT_TRUE(media[0]->closed);
  ASSERT_EQ(media.size(), 2u);
  EXPECT_EQ(rooms.of("join").size(), 1);
  EXPECT_EQ(host.kinds().last(), "gcall_join");
  EXPECT_EQ(parsed(host.sent.back().payload)["pid"], "pid2");
  ASSERT_EQ(rooms.of("leave").size(), 1);
  EXPECT_EQ(rooms.of("leave")[0].seat.pid, "pid1");
  EXPECT_TRUE(phases.contains(GroupCallPhase::joining));
  EXPECT_EQ(info().phase, GroupCallPhase::active);

  // This failure comes from the second media; the join count below stays at 1 because no further
  // rejoin is tried.
  mediaState(MediaState::failed);
  EXPECT_EQ(info().endText, std::optional<QString>("通话连接失败"));
  EXPECT_EQ(rooms.of("join").size(), 1);
}

TEST_F(GroupCallEngineTest, ARejoinThatTimesOutIsRetriedEvery2sUntil30sAfterTheFailure) {
  startActive();
  rooms.onJoin = []() -> GroupCallJoined { throw TimeoutException(QStringLiteral("POST join"), 15'000); };
  mediaState(MediaState::failed);
  EXPECT_EQ(info().phase, GroupCallPhase::joining);
  EXPECT_TRUE(info().members.isEmpty());
  // The first join is sent at the failure itself. Fourteen steps of 2 s add fourteen more, which
  // makes 15 joins by 28 s, with the call still trying.
  for (int i = 0; i < 14; ++i) advance(2'000);
  EXPECT_EQ(rooms.of("join").size(), 15);
  EXPECT_EQ(info().phase, GroupCallPhase::joining);
  advance(2'000);  // the join at 30 s fails for good
  EXPECT_EQ(rooms.of("join").size(), 16);
  EXPECT_EQ(info().endText, std::optional<QString>("通话连接失败"));
}

// A 404 means that the call is gone, so the group's notice goes too. After 409 and 500 the call
// may well go on without us, and the notice stays so that joining can be tried again.
TEST_F(GroupCallEngineTest, JoinRefusalsEndTheCallWithTheirText) {
  struct Case {
    int status;
    QString text;
    bool noticeKept;
  };
  for (const Case& c : {Case{404, "通话已结束", false}, Case{409, "通话人数已满", true}, Case{500, "通话连接失败", true}}) {
    // The ring is empty, so this only makes the call known to the group; join() then has a call to
    // go to.
    groupSignal("S-a", "gcall_start", startSignal("c-" + QString::number(c.status), "pa", {}));
    rooms.onJoin = [status = c.status]() -> GroupCallJoined { throw RelayException(status, "refused", ""); };
    await(engine->join(account, group));
    settle();
    EXPECT_EQ(info().endText, std::optional<QString>(c.text)) << c.status;
    EXPECT_EQ(engine->ongoing("G1").has_value(), c.noticeKept) << c.status;
    // Lets the ended snapshot run out, so that the next case starts without a call.
    advance(1'500);
  }
}

// A seat without a camera is a voice seat and one without a microphone
// listens: the call goes on and says why.
TEST_F(GroupCallEngineTest, AVideoSeatWithoutCameraOrMicrophoneGoesOnAndSaysWhy) {
  // Both must be set before the start, because the media takes its devices when it is made.
  deviceCamera = false;
  deviceMicrophone = CaptureProblem::absent;
  startActive({"S-a"}, true);
  EXPECT_FALSE(info().cameraAvailable);
  EXPECT_FALSE(info().cameraOn);
  EXPECT_EQ(info().microphone, CaptureProblem::absent);
  EXPECT_EQ(parsed(host.sent[0].payload)["cam"], false) << "the others show our avatar";
  // Without a camera track the request is dropped before it reaches the media, so no "camera on"
  // step is recorded.
  engine->setCamera(true);
  EXPECT_FALSE(info().cameraOn);
  EXPECT_FALSE(media[0]->steps.contains("camera on"));
}

// Devices that fail mid-call leave the seat in the call, saying so as at
// the start; the others are told the camera went off.
TEST_F(GroupCallEngineTest, DevicesThatFailMidCallTurnTheirControlsOffAndTheCallGoesOn) {
  startActive({"S-a"}, true);
  ASSERT_TRUE(info().cameraOn);
  const qsizetype signalled = host.sent.size();
  // The event carries no details: the engine has to ask the media again, so the record is changed
  // before the event is fired.
  media[0]->camera = false;
  media[0]->microphone = CaptureProblem::failed;
  media[0]->events.devices();
  settle();
  EXPECT_EQ(info().phase, GroupCallPhase::active);
  EXPECT_FALSE(info().cameraAvailable);
  EXPECT_FALSE(info().cameraOn);
  EXPECT_EQ(info().microphone, CaptureProblem::failed);
  // Exactly one signal goes out for the two failed devices. It tells of the camera; the
  // microphone's failure is shown in our own snapshot only.
  ASSERT_EQ(host.sent.size(), signalled + 1);
  EXPECT_EQ(host.sent.back().kind, "gcall_camera");
  EXPECT_EQ(parsed(host.sent.back().payload)["on"], false);
  EXPECT_FALSE(media[0]->closed);
}

TEST_F(GroupCallEngineTest, AtExitARingingCallIsDeclinedSoThatTheInviterStopsRinging) {
  // Our own SID in the ring is what makes the call ring here.
  groupSignal("S-a", "gcall_start", startSignal("c-ring", "pa", {kMe}));
  ASSERT_EQ(info().phase, GroupCallPhase::ringing);
  await(engine->close());
  EXPECT_EQ(host.kinds(), QStringList({"gcall_decline"}));
  EXPECT_EQ(info().phase, GroupCallPhase::ended);
}

// With nobody else known in the call, leaving also ends it for the group, so gcall_end follows
// gcall_leave.
TEST_F(GroupCallEngineTest, AtExitALiveCallLeavesItsSeatAndSaysSo) {
  startActive();
  await(engine->close());
  EXPECT_EQ(rooms.of("leave").size(), 1);
  EXPECT_EQ(host.kinds(), QStringList({"gcall_start", "gcall_leave", "gcall_end"}));
  EXPECT_EQ(info().endText, std::optional<QString>("通话已结束"));
}

// An invitation's age counts against the 60 s. At 60,001 ms it no longer rings, at exactly 60,000
// ms it rings for one more millisecond, and at 10,000 ms it has 50,000 ms left. The group's notice
// is set in all three cases, so even a late reader can join.
TEST_F(GroupCallEngineTest, AnIncomingStartRingsFor60sMinusItsAge) {
  struct Case {
    qint64 age;
    bool rings;
    qint64 endsAfter;
  };
  for (const Case& c : {Case{60'001, false, 0}, Case{60'000, true, 0}, Case{10'000, true, 50'000}}) {
    const QString callId = "c-" + QString::number(c.age);
    groupSignal("S-a", "gcall_start", startSignal(callId, "pa", {kMe, "S-b"}), clock.nowMs() - c.age);
    EXPECT_EQ(engine->ongoing("G1"), (GroupCallNotice{callId, false, "S-a"})) << c.age;
    if (!c.rings) {
      EXPECT_EQ(engine->call(), std::nullopt) << c.age;
      continue;
    }
    ASSERT_TRUE(engine->call()) << c.age;
    // Everyone in the ring is listed as invited, S-b as well as this account.
    EXPECT_EQ(info().invites.size(), 2) << c.age;
    if (c.endsAfter > 0) {
      advance(c.endsAfter - 1);
      EXPECT_EQ(info().phase, GroupCallPhase::ringing) << c.age;
    }
    advance(1);
    EXPECT_EQ(info().endText, std::optional<QString>("未接来电")) << c.age;
    advance(1'500);
  }
}

TEST_F(GroupCallEngineTest, BadStartSignalsChangeNothing) {
  // Covers keys one byte too short and too long, a start without a pid, text that is not JSON and
  // a call_id of the wrong type, besides the ids below. One payload that slipped through would
  // leave a notice for G1, so checking once after the loop is enough.
  const QList<QByteArray> bad = {startSignal("c1", "pa", {kMe}, false, QByteArray(31, 1)),
                                 startSignal("c1", "pa", {kMe}, false, QByteArray(33, 1)),
                                 R"({"call_id":"c1","media":"voice","key":"BwcHBwcHBwcHBwcHBwcHBwcHBwcHBwcHBwcHBwcHBwc","ring":["S-me"]})",
                                 "not json", R"({"call_id":5})",
                                 // Ids that would name another relay route.
                                 startSignal("../../turn", "pa", {kMe}), startSignal("c1/leave", "pa", {kMe}),
                                 startSignal("c1?x=1", "pa", {kMe})};
  for (const QByteArray& payload : bad) groupSignal("S-a", "gcall_start", payload);
  EXPECT_EQ(engine->ongoing("G1"), std::nullopt);
  EXPECT_EQ(engine->call(), std::nullopt);
}

// A program killed during a group call kept what joining it again needs: the
// next one leaves the seat it held, so that the others see it go at once,
// knows the group's call and joins it with its members named.
TEST_F(GroupCallEngineTest, AProgramKilledInACallLeavesItsOldSeatWhenItStartsAgainAndCanJoinOnce) {
  // This account is not in the ring, so the call is only noted, with its key and its starter.
  groupSignal("S-a", "gcall_start", startSignal("c-kept", "pa", {"S-b"}, true));
  groupSignal("S-b", "gcall_join", callIdSignal("c-kept", "pb"));
  const QList<GroupCallPeer> others{{"pa", {"audio"}}, {"pb", {"audio"}}};
  rooms.onJoin = [this, others] { return rooms.newSeat(others); };
  rooms.onPing = [others] { return others; };
  await(engine->join(account, group));
  ASSERT_EQ(info().phase, GroupCallPhase::active);

  // Dropping the engine without close() plays the kill: the seat is neither left nor signed off,
  // and only what the host kept remains.
  startEngine();
  EXPECT_EQ(engine->ongoing("G1"), std::nullopt);
  host.sent.clear();
  await(engine->load(account));
  settle();
  ASSERT_EQ(rooms.of("leave").size(), 1);
  // Both values of the old seat have to be among the kept data, as the leave request names the
  // seat by them.
  EXPECT_EQ(rooms.of("leave")[0].seat, (GroupCallSeat{"pid1", "pt1"}));
  ASSERT_EQ(host.kinds(), QStringList({"gcall_leave"}));
  EXPECT_EQ(parsed(host.sent[0].payload)["pid"], "pid1");
  EXPECT_EQ(engine->ongoing("G1"), (GroupCallNotice{"c-kept", true, "S-a"}));

  await(engine->join(account, group));
  mediaState(MediaState::connected);
  ASSERT_EQ(info().phase, GroupCallPhase::active);
  // Index 1, since the first engine's join is still in the same list of requests.
  EXPECT_EQ(rooms.of("join")[1].callId, "c-kept");
  // No start signal was repeated after the restart, so the key can only come from the kept notice.
  // The same goes for the members' names below.
  EXPECT_EQ(media.back()->key, kKey);
  ASSERT_EQ(info().members.size(), 2);
  EXPECT_EQ(info().members[0].sid, std::optional<QString>("S-a"));
  EXPECT_EQ(info().members[1].sid, std::optional<QString>("S-b"));

  // Its end is kept as well: the program after that knows no call.
  await(engine->close());
  // The signal arrives after close() and must still reach the kept notices, or the next engine
  // would offer a call that is over.
  groupSignal("S-a", "gcall_end", callIdSignal("c-kept"));
  startEngine();
  await(engine->load(account));
  EXPECT_EQ(engine->ongoing("G1"), std::nullopt);
}

TEST_F(GroupCallEngineTest, KeptNoticesThatDoNotReadWholeAreLeftOutAndNewerOnesWin) {
  const std::string key = models::toBase64Url(kKey).toStdString();
  const std::string shortKey = models::toBase64Url(QByteArray(31, '\x07')).toStdString();
  // Makes an entry that is whole as long as the key text is; the cases below each spoil one thing
  // in it.
  const auto entry = [](const char* gid, const std::string& keyText) {
    return models::Json{{"gid", gid}, {"call_id", std::string("c-") + gid}, {"video", false}, {"key", keyText},
                        {"starter", "S-a"}, {"seats", models::Json::object()}};
  };
  models::Json noStarter = entry("G4", key);
  noStarter.erase("starter");
  models::Json textVideo = entry("G5", key);
  textVideo["video"] = "no";
  for (const char* gid : {"G2", "G3", "G4", "G5"}) {
    account->groups.append(std::make_shared<models::Group>(gid, 0, QByteArray()));
  }
  // G1's call was told again before the file was read; G6 is no group of the account's.
  groupSignal("S-b", "gcall_start", startSignal("c-new", "pb", {}));
  host.kept[kMe] = {{"calls", {entry("G1", key), entry("G2", key), entry("G3", shortKey), noStarter, textVideo, 7,
                                entry("G6", key)}}};
  // G3 has a short key, G4 no starter, G5 a text where a boolean belongs, and one element is a
  // plain number. These are skipped one by one, so G2 is still read. G1 keeps c-new, because
  // loading does not overwrite what a signal has already told.
  await(engine->load(account));
  EXPECT_EQ(engine->ongoing("G1"), (GroupCallNotice{"c-new", false, "S-b"}));
  EXPECT_EQ(engine->ongoing("G2"), (GroupCallNotice{"c-G2", false, "S-a"}));
  for (const char* gid : {"G3", "G4", "G5", "G6"}) EXPECT_EQ(engine->ongoing(gid), std::nullopt) << gid;
}

// Two members start a call in the same group at nearly the same time and the relay accepts only
// one. The loser joins the winner's call within the same start(), so listeners see no ended phase
// and the group gets no gcall_start from us.
TEST_F(GroupCallEngineTest, CrossedStartsTurnTheRefusedCreateIntoAJoinWithoutAnEndedSnapshot) {
  // Holds the create request open, so that the other start can arrive while ours is still
  // undecided.
  rooms.createGate = std::make_shared<OneShot<bool>>();
  auto starting = engine->start(account, group, {"S-a"}, false);
  settle();
  velaro::testing::LogCapture log;
  // S-a started too, and its start came first; we are busy, so it does not ring.
  groupSignal("S-a", "gcall_start", startSignal("call-of-a", "pa", {kMe}));
  EXPECT_TRUE(log.lines().last().endsWith(": busy, not ringing"));
  // The handler is looked up only after the gate opens, so it can still be replaced here. The last
  // argument is the id of the call that already exists, and it matches the notice that S-a's start
  // has just left.
  rooms.onCreate = []() -> GroupCallJoined { throw RelayException(409, "call_exists", "", {}, {}, "call-of-a"); };
  rooms.createGate->set(true);
  await(std::move(starting));
  settle();
  ASSERT_EQ(rooms.of("join").size(), 1);
  EXPECT_EQ(rooms.of("join")[0].callId, "call-of-a");
  EXPECT_EQ(info().callId, "call-of-a");
  EXPECT_EQ(info().phase, GroupCallPhase::active);
  EXPECT_FALSE(phases.contains(GroupCallPhase::ended));
  EXPECT_EQ(host.kinds(), QStringList({"gcall_join"}));

  // Any other 409 is a group that has a call we do not know.
  advance(0);
  await(engine->hangup());
  advance(1'500);
  // The id "other" matches no start we have heard, so there is no key to join with, and the call
  // ends with the text that the group already has one.
  rooms.onCreate = []() -> GroupCallJoined { throw RelayException(409, "call_exists", "", {}, {}, "other"); };
  await(engine->start(account, group, {}, false));
  EXPECT_EQ(info().endText, std::optional<QString>("群里已有通话"));
}

TEST_F(GroupCallEngineTest, EndSignalsStopARingingCallOnlyAndHangingUpAmongOthersEndsOnlyAnOverCall) {
  groupSignal("S-a", "gcall_start", startSignal("c1", "pa", {kMe}));
  ASSERT_EQ(info().phase, GroupCallPhase::ringing);
  // While ringing we have no seat, so the group's end signal is enough to stop the call. Once we
  // are active, as with c2 below, the same signal does not take us out.
  groupSignal("S-a", "gcall_end", callIdSignal("c1"));
  EXPECT_EQ(info().endText, std::optional<QString>("通话已结束"));
  EXPECT_EQ(engine->ongoing("G1"), std::nullopt);
  advance(1'500);

  groupSignal("S-a", "gcall_start", startSignal("c2", "pa", {kMe}));
  await(engine->accept());
  settle();
  ASSERT_EQ(info().phase, GroupCallPhase::active);
  groupSignal("S-a", "gcall_end", callIdSignal("c2"));
  EXPECT_EQ(info().phase, GroupCallPhase::active);

  // Others known in the room: leave, and end only when the relay no longer knows the call.
  rooms.onPing = [] { return peersWithTracks(1, {"audio"}); };
  mediaState(MediaState::connected);
  groupSignal("S-a", "gcall_start", startSignal("c2", "pa", {}));
  // An empty count means that the relay no longer knows the call. Only then does gcall_end follow
  // gcall_leave when others were known to be in the room.
  rooms.onCount = [] { return std::optional<qint64>(); };
  await(engine->hangup());
  EXPECT_EQ(host.kinds(), QStringList({"gcall_join", "gcall_leave", "gcall_end"}));
  EXPECT_EQ(rooms.of("count").size(), 1);
}

TEST_F(GroupCallEngineTest, APingAnswered404EndsTheCallAndCameraStatesKeepTheLatestTime) {
  startActive({"S-a"}, true);
  rooms.onPing = [] { return peersWithTracks(1, {"audio", "video"}); };
  media[0]->remoteMids = {"p1/video"};
  mediaState(MediaState::connected);
  const QString callId = info().callId;
  // Calls the handler directly and does not settle, so the checks below also show that a camera
  // state takes effect within the call itself.
  auto camera = [&](bool on, qint64 ts) {
    host.groupHandler(account, group, "S-a", "gcall_camera",
                      QByteArray::fromStdString(
                          nlohmann::json{{"call_id", callId.toStdString()}, {"pid", "p1"}, {"on", on}}.dump()),
                      ts);
  };
  camera(false, 5);
  // This state is older (3 before 5) and must not bring the video back. The next one has the same
  // time as the stored state and does apply, so only strictly older states are dropped.
  camera(true, 3);
  EXPECT_EQ(info().members[0].stream, std::nullopt);
  camera(true, 5);
  EXPECT_EQ(info().members[0].stream, std::optional<QString>("p1/video"));

  rooms.onPing = []() -> QList<GroupCallPeer> { throw RelayException(404, "not_found", ""); };
  // Reaches the periodic ping, whose 404 ends the call as an end of the call and not as a
  // connection failure.
  advance(30'000);
  EXPECT_EQ(info().endText, std::optional<QString>("通话已结束"));
}

// A room call has no group to send to, so its signals go to the friends one by one. They carry the
// token and the SIDs of all members, our own first, since the receivers have no group to take them
// from.
TEST_F(GroupCallEngineTest, ARoomCallSignalsEachFriendAndADeclineGoesToTheInviterOnly) {
  await(engine->startRoom(account, {account->friends[0], account->friends[1]}, true));
  settle();
  ASSERT_EQ(info().phase, GroupCallPhase::active);
  EXPECT_EQ(std::get<RoomScope>(rooms.of("create")[0].scope).roomToken.size(), 32);
  ASSERT_EQ(host.sent.size(), 2u);
  EXPECT_EQ(host.sent[0].to, "S-a");
  EXPECT_EQ(host.sent[1].to, "S-b");
  EXPECT_EQ(host.sent[0].kind, "rcall_start");
  EXPECT_EQ(keysOf(host.sent[0].payload),
            (std::vector<std::string>{"call_id", "media", "key", "pid", "cam", "ring", "token", "sids"}));
  EXPECT_EQ(parsed(host.sent[0].payload)["sids"], nlohmann::json::parse(R"(["S-me","S-a","S-b"])"));
  await(engine->hangup());
  advance(1'500);

  // Reuses the start the engine has just written, whose key and token are valid, as an incoming
  // one with another call id, members and ring.
  nlohmann::ordered_json start = parsed(host.sent[0].payload);
  start["call_id"] = "room-2";
  start["sids"] = {"S-b", "S-me", "S-c"};
  start["ring"] = {"S-me"};
  host.sent.clear();
  roomSignal("S-b", "rcall_start", QByteArray::fromStdString(start.dump()));
  ASSERT_EQ(info().phase, GroupCallPhase::ringing);
  await(engine->decline());
  ASSERT_EQ(host.sent.size(), 1u);
  // S-c is a friend and a member of the room too, yet hears nothing: the answer concerns the
  // inviter alone.
  EXPECT_EQ(host.sent[0].to, "S-b");
  EXPECT_EQ(host.sent[0].kind, "rcall_decline");
}

TEST_F(GroupCallEngineTest, ARoomStartThatUpgradesOurCallJoinsAtOnceAndAnUnknownUpgradeRings) {
  // The engine asks this hook whether the call named in "upgrade" is ours with that peer. A value
  // means yes and carries the muted state over to the new call; nullopt lets the start ring like
  // any other.
  engine->setHandOff([](const QString& callId, const QString& peer) -> std::optional<HandedOff> {
    if (callId == "one-to-one" && peer == "S-a") return HandedOff{true};
    return std::nullopt;
  });
  nlohmann::ordered_json start = {{"call_id", "room-1"},
                                  {"media", "voice"},
                                  {"key", models::toBase64Url(kKey).toStdString()},
                                  {"pid", "pa"},
                                  {"ring", {"S-me"}},
                                  {"token", models::toBase64Url(QByteArray(32, 9)).toStdString()},
                                  {"sids", {"S-a", "S-me"}},
                                  {"upgrade", "another"}};
  roomSignal("S-a", "rcall_start", QByteArray::fromStdString(start.dump()));
  EXPECT_EQ(info().phase, GroupCallPhase::ringing);
  await(engine->decline());
  advance(1'500);

  start["call_id"] = "room-2";
  start["upgrade"] = "one-to-one";
  // The first start did ring, so its phases must be cleared for the check below to speak of the
  // second start alone.
  phases.clear();
  roomSignal("S-a", "rcall_start", QByteArray::fromStdString(start.dump()));
  EXPECT_EQ(info().callId, "room-2");
  EXPECT_TRUE(info().muted);
  EXPECT_FALSE(phases.contains(GroupCallPhase::ringing));
  ASSERT_EQ(rooms.of("join").size(), 1);
  EXPECT_EQ(std::get<RoomScope>(rooms.of("join")[0].scope).roomToken, QByteArray(32, 9));
  // The snapshot alone would not silence anything: the new media has to be told of the muted state
  // as well.
  EXPECT_TRUE(media.back()->steps.contains("mute"));
  EXPECT_EQ(host.sent.back().kind, "rcall_join");
  EXPECT_EQ(host.sent.back().to, "S-a");
}

// As long as there is no call, a refusal is thrown and call() stays empty: no known call to join,
// no hand-off for an upgrade, or a one-to-one call in progress. Once the call exists, a failure is
// reported through its endText instead.
TEST_F(GroupCallEngineTest, RefusalsBeforeACallExistAreStateErrors) {
  EXPECT_THROW(await(engine->join(account, group)), StateError);
  EXPECT_THROW(await(engine->startRoom(account, {account->friends[0]}, false, RoomUpgrade{"x", "S-a"})), StateError);
  engine->setOneToOneActive([] { return true; });
  EXPECT_THROW(await(engine->start(account, group, {"S-a"}, false)), StateError);
  EXPECT_EQ(engine->call(), std::nullopt);
  engine->setOneToOneActive([] { return false; });
  failPublish = true;
  await(engine->start(account, group, {"S-a"}, false));
  EXPECT_EQ(info().endText, std::optional<QString>("通话连接失败"));
  // The media has to publish before the room is requested, so a failing microphone leaves nothing
  // to undo at the relay.
  EXPECT_TRUE(rooms.of("create").isEmpty());
}

}  // namespace VELARO_FILE_SCOPE
}  // namespace velaro::app::calls
