/*
 * Drives the group call methods of RelayClient against a fake transport and compares the requests
 * it records with exact bytes, and the scripted answers with the records the client builds from
 * them. A test first puts answers into transport.scripted, then runs the client's coroutine to its
 * end with run(), then looks at transport.requests or at the result. The two scopes, group and
 * room, decide both the path prefix and the token header. The later tests cover ids that must be
 * refused before sending, malformed answers, and refusals by status.
 */
#include <gtest/gtest.h>

#include <functional>

#include "fake_transports.h"
#include "relay_client/relay_client.h"
#include "relay_client/relay_exception.h"
#include "runtime/errors.h"
#include "runtime/virtual_clock.h"
#include "support/qt_await.h"

namespace velaro::app {
namespace VELARO_FILE_SCOPE {

using testing::FakeHttpTransport;
using velaro::testing::await;

// The tokens are 32 equal bytes so that their text forms can be checked by eye. In unpadded
// URL-safe base64, 32 bytes give 43 characters: ten groups of three bytes make 40, and the last
// two bytes make 3 more. The group token therefore ends in AQE and the room token in AgI, with no
// equals sign.
const QByteArray kGroupToken(32, '\x01');
const QByteArray kRoomToken(32, '\x02');
const QString kGroupTokenText = "AQEBAQEBAQEBAQEBAQEBAQEBAQEBAQEBAQEBAQEBAQE";
const QString kRoomTokenText = "AgICAgICAgICAgICAgICAgICAgICAgICAgICAgICAgI";

class GroupCallClientTest : public ::testing::Test {
 protected:
  VirtualClock clock;
  // Members are initialized in the order they are declared: relayClock needs clock, and client
  // needs the three members above it, so moving client up would hand it objects that do not exist
  // yet.
  RelayClock relayClock{clock};
  FakeHttpTransport transport;
  RelayClient client{transport, clock, relayClock};
  const GroupCallSeat seat{"p1", "t1"};
  const CallScope group = GroupScope{"gid1", kGroupToken};
  const CallScope room = RoomScope{kRoomToken};

  // Waits for the coroutine to finish and gives back its result; an exception thrown inside it
  // comes out here, which is what the EXPECT_THROW checks rely on.
  template <class T>
  T run(QCoro::Task<T> task) {
    return await(std::move(task));
  }
  // The index must be below the number of requests recorded since the last clear, so check the
  // size before calling this.
  const HttpRequest& sent(int i) { return transport.requests[i]->request; }
};

// Create, join and count prove their right with the scope's token header, while pull, ping, ring,
// leave and renegotiate send no header and put the seat's pid and ptoken in the body. Bodies are
// compared as bytes, so a changed key order fails: pulled tracks have pid before name, although
// the call takes the name first.
TEST_F(GroupCallClientTest, EachRequestGoesToItsPathWithItsAuthorityAndItsBodyInOrder) {
  struct Case {
    const char* name;
    std::function<void()> call;
    QByteArray method;
    QString path;
    HttpHeaders headers;
    // No value means that the request has no body at all, as for the GET, which is different from
    // an empty one.
    std::optional<QByteArray> body;
  };
  const QByteArray joinedAnswer = R"({"pid":"p9","ptoken":"t9","sdp":"v=0","roster":[]})";
  const HttpHeaders groupAuth{{"X-IM-Group-Token", kGroupTokenText.toLatin1()}};
  const HttpHeaders roomAuth{{"X-IM-Room-Token", kRoomTokenText.toLatin1()}};
  const std::vector<Case> cases = {
      {"create a voice call",
       [&] { run(client.createGroupCall(group, "c1", {"s1", "s2", "s3"}, "v=0", {{"0", "audio"}}, false)); }, "POST",
       "/v1/group/gid1/call", groupAuth,
       R"({"call_id":"c1","media":"voice","ring":["s1","s2","s3"],"sdp":"v=0","tracks":[{"mid":"0","name":"audio"}]})"},
      {"create a video room",
       [&] { run(client.createGroupCall(room, "c1", {}, "o", {{"0", "audio"}, {"1", "video"}}, true)); }, "POST",
       "/v1/call", roomAuth,
       R"({"call_id":"c1","media":"video","ring":[],"sdp":"o","tracks":[{"mid":"0","name":"audio"},{"mid":"1","name":"video"}]})"},
      {"join", [&] { run(client.joinGroupCall(room, "c1", "o", {{"0", "audio"}})); }, "POST", "/v1/call/c1/join",
       roomAuth, R"({"sdp":"o","tracks":[{"mid":"0","name":"audio"}]})"},
      {"pull", [&] { run(client.pullGroupCall(group, "c1", seat, {{"audio", "p2"}, {"video", "p2"}})); }, "POST",
       "/v1/group/gid1/call/c1/pull", {},
       R"({"pid":"p1","ptoken":"t1","tracks":[{"pid":"p2","name":"audio"},{"pid":"p2","name":"video"}]})"},
      {"ping", [&] { run(client.pingGroupCall(group, "c1", seat)); }, "POST", "/v1/group/gid1/call/c1/ping", {},
       R"({"pid":"p1","ptoken":"t1"})"},
      {"ring", [&] { run(client.ringGroupCall(room, "c1", seat, {"s4"})); }, "POST", "/v1/call/c1/ring", {},
       R"({"pid":"p1","ptoken":"t1","sids":["s4"]})"},
      {"leave", [&] { run(client.leaveGroupCall(room, "c1", seat)); }, "POST", "/v1/call/c1/leave", {},
       R"({"pid":"p1","ptoken":"t1"})"},
      {"renegotiate",
       [&] { run(client.callPost("PUT", group, "c1", "renegotiate", seat, {{"sdp", "answer"}})); }, "PUT",
       "/v1/group/gid1/call/c1/renegotiate", {}, R"({"pid":"p1","ptoken":"t1","sdp":"answer"})"},
      {"count", [&] { run(client.groupCallCount(GroupScope{"gid1", kGroupToken}, "c1")); }, "GET",
       "/v1/group/gid1/call/c1", groupAuth, std::nullopt},
  };
  for (const Case& c : cases) {
    // Without this, sent(0) would still be the request of the first case.
    transport.requests.clear();
    // The answer is picked by the end of the path, because a call whose answer lacks its required
    // fields would throw before the request could be compared. For example, /v1/call/c1/join gets
    // the joined answer, /v1/group/gid1/call/c1 gets a count, and ring, leave and renegotiate fall
    // through to an empty object.
    transport.scripted = {{200, c.path.endsWith("/call") ? joinedAnswer
                                : c.path.endsWith("/join") ? joinedAnswer
                                : c.path.endsWith("/pull") ? QByteArray(R"({"tracks":[]})")
                                : c.path.endsWith("/ping") ? QByteArray(R"({"roster":[]})")
                                : c.path.endsWith("/c1")   ? QByteArray(R"({"count":2})")
                                                           : QByteArray("{}"),
                           {}}};
    c.call();
    // This must be fatal, since the lines below index the first request.
    ASSERT_EQ(transport.requests.size(), 1u) << c.name;
    EXPECT_EQ(sent(0).method, c.method) << c.name;
    EXPECT_EQ(sent(0).path, c.path) << c.name;
    EXPECT_EQ(sent(0).headers, c.headers) << c.name;
    EXPECT_EQ(sent(0).body, c.body) << c.name;
  }
}

// An id has to be a single plain path segment, or it could change which endpoint is addressed:
// c1/ring would turn a leave into another path, and c1?pid=x would add a query. The escaped slash
// is refused as well, and so is an empty id.
TEST_F(GroupCallClientTest, IdsThatAreNotOnePathSegmentSendNothing) {
  // Call ids and group ids come from peers' signals and invitations.
  const std::vector<std::pair<const char*, std::function<void()>>> calls = {
      {"a call id that climbs", [&] { run(client.joinGroupCall(room, "../../turn", "o", {})); }},
      {"a call id with a verb", [&] { run(client.leaveGroupCall(room, "c1/ring", seat)); }},
      {"a call id with a query", [&] { run(client.pingGroupCall(group, "c1?pid=x", seat)); }},
      {"an empty call id", [&] { run(client.groupCallCount(GroupScope{"gid1", kGroupToken}, "")); }},
      {"a group id with a slash",
       [&] { run(client.createGroupCall(GroupScope{"g/../../call", kGroupToken}, "c1", {}, "o", {}, false)); }},
      {"an escaped slash", [&] { run(client.joinGroupCall(room, "c1%2Fring", "o", {})); }},
  };
  for (const auto& [name, call] : calls) {
    transport.requests.clear();
    // No answer is scripted here, so the StateError has to come from the check of the id and not
    // from a reply.
    EXPECT_THROW(call(), StateError) << name;
    EXPECT_TRUE(transport.requests.empty()) << name;
  }
}

// The answers are used up in the order they are listed, one per call, so the calls below must keep
// that order.
TEST_F(GroupCallClientTest, RecordedAnswersAreReadIntoTheirRecords) {
  transport.scripted = {
      {200, R"({"pid":"p1","ptoken":"t1","sdp":"answer","roster":[{"pid":"p2","tracks":["audio","video"]},{"pid":"p3","tracks":[]}]})", {}},
      {200, R"({"tracks":[{"pid":"p2","name":"audio","mid":"3"},{"pid":"p2","name":"video"}]})", {}},
      {200, R"({"sdp":"offer","tracks":[{"pid":"p3","name":"audio","mid":"4"}]})", {}},
      {200, R"({"roster":[{"pid":"p3","tracks":[]}]})", {}},
      {200, R"({"count":0})", {}},
      {404, R"({"error":{"code":"not_found"}})", {}},
  };
  const GroupCallJoined joined = run(client.joinGroupCall(group, "c1", "offer", {}));
  EXPECT_EQ(joined.seat, (GroupCallSeat{"p1", "t1"}));
  EXPECT_EQ(joined.sdp, "answer");
  EXPECT_EQ(joined.roster, (QList<GroupCallPeer>{{"p2", {"audio", "video"}}, {"p3", {}}}));

  const GroupCallPull withoutOffer = run(client.pullGroupCall(group, "c1", seat, {}));
  // An answer without sdp is valid and gives no offer; likewise a pulled track may lack its mid,
  // as the video track does here.
  EXPECT_EQ(withoutOffer.sdp, std::nullopt);
  EXPECT_EQ(withoutOffer.tracks,
            (QList<GroupCallPulledTrack>{{QString("3"), "audio", "p2"}, {std::nullopt, "video", "p2"}}));
  const GroupCallPull withOffer = run(client.pullGroupCall(group, "c1", seat, {}));
  EXPECT_EQ(withOffer.sdp, std::optional<QString>("offer"));

  EXPECT_EQ(run(client.pingGroupCall(group, "c1", seat)), (QList<GroupCallPeer>{{"p3", {}}}));
  // A count of 0 and a 404 are kept apart: the first is a call with nobody counted, the second
  // gives no value.
  EXPECT_EQ(run(client.groupCallCount(GroupScope{"gid1", kGroupToken}, "c1")), std::optional<qint64>(0));
  EXPECT_EQ(run(client.groupCallCount(GroupScope{"gid1", kGroupToken}, "c1")), std::nullopt);
}

// A missing required field has to end in type_error, the same as a wrong type, and not in the
// out_of_range that the library's at() throws for an absent key. The fractional count matters
// because a plain numeric get would quietly turn 1.5 into 1.
TEST_F(GroupCallClientTest, AnswersMissingARequiredFieldOrOfAnotherTypeAreTypeFailures) {
  struct Case {
    const char* name;
    QByteArray body;
    std::function<void()> call;
  };
  auto join = [&] { run(client.joinGroupCall(group, "c1", "o", {})); };
  auto pull = [&] { run(client.pullGroupCall(group, "c1", seat, {})); };
  auto ping = [&] { run(client.pingGroupCall(group, "c1", seat)); };
  auto count = [&] { run(client.groupCallCount(GroupScope{"gid1", kGroupToken}, "c1")); };
  const std::vector<Case> cases = {
      {"join without ptoken", R"({"pid":"p","sdp":"s","roster":[]})", join},
      {"join with a numeric pid", R"({"pid":1,"ptoken":"t","sdp":"s","roster":[]})", join},
      {"join without roster", R"({"pid":"p","ptoken":"t","sdp":"s"})", join},
      {"roster entry without tracks", R"({"pid":"p","ptoken":"t","sdp":"s","roster":[{"pid":"q"}]})", join},
      {"roster track not a text", R"({"pid":"p","ptoken":"t","sdp":"s","roster":[{"pid":"q","tracks":[1]}]})", join},
      {"pull sdp not a text", R"({"sdp":5,"tracks":[]})", pull},
      {"pull track mid not a text", R"({"tracks":[{"pid":"p","name":"audio","mid":1}]})", pull},
      {"pull track without a name", R"({"tracks":[{"pid":"p","mid":"1"}]})", pull},
      {"pull without tracks", R"({})", pull},
      {"ping roster not a list", R"({"roster":{}})", ping},
      {"count not an integer", R"({"count":"2"})", count},
      {"count fractional", R"({"count":1.5})", count},
  };
  for (const Case& c : cases) {
    // Assigning a new list replaces the old one, so an answer left over from one case cannot reach
    // the next.
    transport.scripted = {{200, c.body, {}}};
    EXPECT_THROW(c.call(), nlohmann::json::type_error) << c.name;
  }
}

// The 409 names the call "other" although the request was for c1, which proves that callId() is
// read from the body and not copied from the request.
TEST_F(GroupCallClientTest, RefusalsAreRelayExceptionsWithTheCallIdTheBodyNames) {
  transport.scripted = {{409, R"({"call_id":"other","error":{"code":"call_exists"}})", {}},
                        {404, R"({"error":{"code":"not_found"}})", {}},
                        {403, "", {}}};
  try {
    run(client.createGroupCall(group, "c1", {}, "o", {}, false));
    ADD_FAILURE() << "no refusal";
  } catch (const RelayException& e) {
    EXPECT_EQ(e.status(), 409);
    EXPECT_EQ(e.callId(), std::optional<QString>("other"));
  }
  // The same 404 that means "no value" to groupCallCount is an exception for a ping. The count in
  // turn forgives only the 404 of the statuses tried here: a 403 throws, even with an empty body.
  EXPECT_THROW(run(client.pingGroupCall(room, "c1", seat)), RelayException);
  EXPECT_THROW(run(client.groupCallCount(GroupScope{"gid1", kGroupToken}, "c1")), RelayException);
}

}  // namespace VELARO_FILE_SCOPE
}  // namespace velaro::app
