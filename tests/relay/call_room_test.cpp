/*
 * Drives the relay's call rooms over HTTP: a create or join opens a seat and returns its pid and
 * ptoken, and that pair then authorizes the seat's pings, pulls, rings and leave. A call lives
 * either under a group, opened with the group token, or in a room of its own, opened with a room
 * token, and the same helpers serve both through their base path. No media ever flows, because the
 * canned offer never connects. The derived fixtures start the relay with short timeouts or low
 * rates, and the clock is moved by injected skew instead of by sleeping.
 */
#include <gtest/gtest.h>

#include <future>

#include "crypto/random.h"
#include "encoding/base64url.h"
#include "relay_fixture.h"

namespace velaro::relay_client {
namespace VELARO_FILE_SCOPE {

// An offer as a seat's webrtcbin makes it; its connection never comes up.
const std::string kOfferSession =
    "v=0\r\no=- 1 2 IN IP4 127.0.0.1\r\ns=-\r\nt=0 0\r\na=group:BUNDLE 0 1\r\n";
const std::string kOfferTransport =
    "c=IN IP4 0.0.0.0\r\na=ice-ufrag:q8Vb\r\na=ice-pwd:mQ0eUq3RbUj1Fv4nE9xKc7Tz\r\n"
    "a=fingerprint:sha-256 4A:AD:B9:B1:3F:82:18:3B:54:02:12:DF:3E:5D:49:6B:19:E5:7C:AB:4A:AD:B9:B1:3F:82:18:3B:54:"
    "02:12:DF\r\na=setup:actpass\r\na=rtcp-mux\r\n";
// The mids 0 and 1 must match the BUNDLE group in the session part and the tracks named in the
// request bodies. The definition has to stay below the two strings it joins, since globals of one
// source file are initialized in the order they are defined.
const std::string kOffer = kOfferSession + "m=audio 9 UDP/TLS/RTP/SAVPF 111\r\n" + kOfferTransport +
                           "a=mid:0\r\na=sendrecv\r\na=rtpmap:111 OPUS/48000/2\r\n" +
                           "m=video 9 UDP/TLS/RTP/SAVPF 96\r\n" + kOfferTransport +
                           "a=mid:1\r\na=sendrecv\r\na=rtpmap:96 VP8/90000\r\na=rtcp-fb:96 nack pli\r\n";

// The pid is visible to others in rosters; the ptoken is what proves a request comes from that
// seat.
struct Seat {
  std::string pid;
  std::string ptoken;
};

class CallRoomTest : public RelayTest {
 protected:
  void SetUp() override {
    RelayTest::SetUp();
    // A fatal failure here makes googletest skip the test body, so no test runs without its group.
    ASSERT_EQ(create_group(group).status, 200);
  }

  // Takes the token as an argument so that tests can also send a wrong one; room_auth() always
  // uses the fixture's.
  HttpsClient::Headers group_auth(const Bytes& token) const {
    return {{"X-IM-Group-Token", base64url_encode(token)}};
  }
  HttpsClient::Headers room_auth() const { return {{"X-IM-Room-Token", base64url_encode(room_token)}}; }
  std::string group_base() const { return "/v1/group/" + group.gid + "/call"; }

  // The offer holds an audio and a video line in either case. For a voice call only the audio line
  // is named as a track, and media decides how many seats the call gets.
  static Json create_body(const std::string& call_id, bool video, const Json& ring = Json::array()) {
    Json tracks = Json::array({{{"mid", "0"}, {"name", "audio"}}});
    if (video) tracks.push_back({{"mid", "1"}, {"name", "video"}});
    return {{"call_id", call_id}, {"media", video ? "video" : "voice"}, {"ring", ring}, {"sdp", kOffer},
            {"tracks", tracks}};
  }
  // A joiner names only its audio, so it appears in rosters with that one track, even in a video
  // call.
  static Json join_body() { return {{"sdp", kOffer}, {"tracks", {{{"mid", "0"}, {"name", "audio"}}}}}; }

  // Uses EXPECT because ASSERT macros only work in functions returning void. A missing pid or
  // ptoken falls back to a default instead of throwing, so the failure is reported by the status
  // check.
  static Seat seat_of(const HttpReply& reply) {
    EXPECT_EQ(reply.status, 200) << reply.body;
    const Json json = reply.json();
    return {json.value("pid", ""), json.value("ptoken", "")};
  }
  // Fields in extra are merged last and win over the seat's own on a name clash.
  static Json seat_body(const Seat& seat, Json extra = Json::object()) {
    Json body = {{"pid", seat.pid}, {"ptoken", seat.ptoken}};
    body.update(extra);
    return body;
  }
  // The base path picks the group's call or the room's. The method can be changed because
  // renegotiate is a PUT while the other verbs are POSTs.
  HttpReply seat_post(const std::string& base, const std::string& call_id, const std::string& verb, const Seat& seat,
                      Json extra = Json::object(), const std::string& method = "POST") {
    return http_->request(method, base + "/" + call_id + "/" + verb, seat_body(seat, std::move(extra)).dump());
  }
  // Returns the HTTP status of the count request and not the number of seats; tests use it to see
  // a 404 once the call is gone.
  int count(const std::string& call_id) {
    return http_->request("GET", group_base() + "/" + call_id, "", group_auth(group.token())).status;
  }

  TestGroup group;
  // Drawn anew for each test, and independent of the group's token.
  const Bytes room_token = crypto::random_bytes(32);
};

TEST_F(CallRoomTest, AGroupCallSeatsItsMembersAndFollowsThemInTheRoster) {
  const std::string call_id = new_uuid();
  const HttpReply created =
      http_->request("POST", group_base(), create_body(call_id, true).dump(), group_auth(group.token()));
  const Seat first = seat_of(created);
  // A roster lists the other seats and leaves out the one asking, so the first seat sees an empty
  // array.
  EXPECT_EQ(created.json()["roster"], Json::array());
  // The relay takes both lines in, and says where to reach it.
  const std::string answer = created.json()["sdp"];
  EXPECT_NE(answer.find("m=audio 9 UDP/TLS/RTP/SAVPF 111\r\n"), std::string::npos) << answer;
  EXPECT_NE(answer.find("a=mid:1\r\n"), std::string::npos) << answer;
  // The offer said sendrecv, but the relay only receives on these lines; what a seat wants to
  // receive gets its own line through pull.
  EXPECT_NE(answer.find("a=recvonly\r\n"), std::string::npos) << answer;
  EXPECT_NE(answer.find("a=candidate:"), std::string::npos) << answer;

  const HttpReply joined = http_->request("POST", group_base() + "/" + call_id + "/join", join_body().dump(),
                                          group_auth(group.token()));
  const Seat second = seat_of(joined);
  EXPECT_NE(second.pid, first.pid);
  EXPECT_EQ(joined.json()["roster"], Json::parse(R"([{"pid":")" + first.pid + R"(","tracks":["audio","video"]}])"));
  EXPECT_EQ(http_->request("GET", group_base() + "/" + call_id, "", group_auth(group.token())).json(),
            Json({{"count", 2}}));

  const HttpReply ping = seat_post(group_base(), call_id, "ping", first);
  EXPECT_EQ(ping.json(), Json::parse(R"({"roster":[{"pid":")" + second.pid + R"(","tracks":["audio"]}]})"));
  // One wanted track exists and one does not. The answer keeps both, in the order asked, and only
  // the one that got a line carries a mid.
  const HttpReply pull = seat_post(group_base(), call_id, "pull", second,
                                   {{"tracks", {{{"pid", first.pid}, {"name", "video"}}, {{"pid", "nobody"}, {"name", "audio"}}}}});
  // The relay offers a line for the first seat's video; nobody's audio has none.
  const Json pulled = pull.json();
  EXPECT_TRUE(pulled.contains("sdp")) << pull.body;
  ASSERT_EQ(pulled["tracks"].size(), 2u) << pull.body;
  EXPECT_EQ(pulled["tracks"][0]["pid"], first.pid);
  EXPECT_EQ(pulled["tracks"][0]["name"], "video");
  EXPECT_TRUE(pulled["tracks"][0].contains("mid")) << pull.body;
  EXPECT_EQ(pulled["tracks"][1], Json::parse(R"({"pid":"nobody","name":"audio"})"));
  // A body that starts like SDP but holds no more than the version line is still refused.
  EXPECT_EQ(seat_post(group_base(), call_id, "renegotiate", second, {{"sdp", "v=0"}}, "PUT").status, 400);
  // This account has never uploaded a bundle, and ringing its SID is accepted all the same.
  EXPECT_EQ(seat_post(group_base(), call_id, "ring", first, {{"sids", {TestAccount(unix_now()).sid()}}}).status, 200);

  EXPECT_EQ(seat_post(group_base(), call_id, "leave", first).status, 200);
  // The seat is gone but the call goes on, since the second seat still holds it. The call itself
  // ends when that one leaves.
  EXPECT_EQ(seat_post(group_base(), call_id, "ping", first).status, 404);
  EXPECT_EQ(seat_post(group_base(), call_id, "ping", second).json()["roster"], Json::array());
  EXPECT_EQ(seat_post(group_base(), call_id, "leave", second).status, 200);
  EXPECT_EQ(count(call_id), 404);
}

TEST_F(CallRoomTest, WrongOrMissingAuthorityIsRefusedAndChangesNothing) {
  const std::string call_id = new_uuid();
  const std::string body = create_body(call_id, false).dump();
  // A missing or malformed token is 401, a well-formed token that does not match is 403, and a
  // group the relay does not know is 404.
  EXPECT_EQ(http_->request("POST", group_base(), body).status, 401);
  EXPECT_EQ(http_->request("POST", group_base(), body, {{"X-IM-Group-Token", "short"}}).status, 401);
  EXPECT_EQ(http_->request("POST", group_base(), body, group_auth(crypto::random_bytes(32))).status, 403);
  EXPECT_EQ(http_->request("POST", "/v1/group/" + TestGroup().gid + "/call", body, group_auth(group.token())).status,
            404);
  EXPECT_EQ(count(call_id), 404);

  // The same call_id is used again on purpose: this create succeeds only if none of the refused
  // ones took it.
  const Seat seat = seat_of(http_->request("POST", "/v1/call", body, room_auth()));
  const std::string join = "/v1/call/" + call_id + "/join";
  EXPECT_EQ(http_->request("POST", join, join_body().dump()).status, 401);
  EXPECT_EQ(http_->request("POST", join, join_body().dump(), {{"X-IM-Room-Token", base64url_encode(crypto::random_bytes(32))}}).status,
            403);
  // The room's call is not reachable under a group, nor by another seat's token.
  EXPECT_EQ(http_->request("POST", group_base() + "/" + call_id + "/join", join_body().dump(), group_auth(group.token())).status,
            404);
  // The pid and ptoken are correct here; only the base path is wrong, so the call is not found.
  EXPECT_EQ(seat_post(group_base(), call_id, "ping", seat).status, 404);
  EXPECT_EQ(seat_post("/v1/call", call_id, "ping", Seat{seat.pid, "wrong"}).status, 403);
  EXPECT_EQ(seat_post("/v1/call", call_id, "leave", Seat{seat.pid, "wrong"}).status, 403);
  // Still a normal answer, so the leave with the wrong token did not remove the seat.
  EXPECT_EQ(seat_post("/v1/call", call_id, "ping", seat).json()["roster"], Json::array());
}

TEST_F(CallRoomTest, AGroupHoldsOneCallAndACallHoldsNineVideoOrTwelveVoiceSeats) {
  const std::string video_call = new_uuid();
  seat_of(http_->request("POST", group_base(), create_body(video_call, true).dump(), group_auth(group.token())));
  // A new id and other media make no difference while the group's call runs. The conflict names
  // the running call, which lets a client join that one instead.
  const HttpReply second = http_->request("POST", group_base(), create_body(new_uuid(), false).dump(),
                                          group_auth(group.token()));
  EXPECT_EQ(second.status, 409);
  EXPECT_EQ(second.json()["call_id"], video_call);
  // The creator holds the first seat, so eight joins make nine and the next join is the tenth.
  for (int i = 1; i < 9; ++i) {
    seat_of(http_->request("POST", group_base() + "/" + video_call + "/join", join_body().dump(),
                           group_auth(group.token())));
  }
  const HttpReply full = http_->request("POST", group_base() + "/" + video_call + "/join", join_body().dump(),
                                        group_auth(group.token()));
  EXPECT_EQ(full.status, 409);
  EXPECT_EQ(full.error_code(), "call_full");

  // Opened in a room because the group is still occupied by its video call. The creator and eleven
  // joins fill the twelve seats.
  const std::string voice_call = new_uuid();
  seat_of(http_->request("POST", "/v1/call", create_body(voice_call, false).dump(), room_auth()));
  for (int i = 1; i < 12; ++i) {
    seat_of(http_->request("POST", "/v1/call/" + voice_call + "/join", join_body().dump(), room_auth()));
  }
  EXPECT_EQ(http_->request("POST", "/v1/call/" + voice_call + "/join", join_body().dump(), room_auth()).status, 409);
  // This conflict comes from the call_id being in use; a room has no group to be busy.
  EXPECT_EQ(http_->request("POST", "/v1/call", create_body(voice_call, false).dump(), room_auth()).status, 409);
}

TEST_F(CallRoomTest, BodiesAreBoundedAndCheckedFieldByField) {
  const auto create = [&](const Json& body) {
    return http_->request("POST", "/v1/call", body.dump(), room_auth()).status;
  };
  // Every refused body is a copy of this one with a single field changed, and this one is accepted
  // at the end. That ties each 400 to its change and shows that no refused create claimed the id.
  Json body = create_body(new_uuid(), true);
  Json bad_media = body;
  bad_media["media"] = "film";
  Json not_uuid = body;
  not_uuid["call_id"] = "c1";
  Json long_sdp = body;
  long_sdp["sdp"] = std::string(64 * 1024 + 1, 'v');
  Json many_tracks = body;
  // Four more on top of audio and video make six tracks, with mids 2 to 5 that the offer does not
  // contain.
  for (int i = 0; i < 4; ++i) many_tracks["tracks"].push_back({{"mid", std::to_string(i + 2)}, {"name", "audio"}});
  Json bad_name = body;
  bad_name["tracks"][0]["name"] = "screen";
  Json bad_ring = body;
  bad_ring["ring"] = {"not a sid"};
  Json not_sdp = body;
  not_sdp["sdp"] = "hello";
  for (const Json& refused : {bad_media, not_uuid, long_sdp, many_tracks, bad_name, bad_ring, not_sdp}) {
    EXPECT_EQ(create(refused), 400) << refused.dump().substr(0, 200);
  }
  const Seat seat = seat_of(http_->request("POST", "/v1/call", body.dump(), room_auth()));
  const std::string call_id = body["call_id"];
  Json many_wanted = Json::array();
  // An unknown pid alone is no error, as the pull for "nobody" shows, so the refusal is for asking
  // for 65 tracks.
  for (int i = 0; i < 65; ++i) many_wanted.push_back({{"pid", "p"}, {"name", "audio"}});
  EXPECT_EQ(seat_post("/v1/call", call_id, "pull", seat, {{"tracks", many_wanted}}).status, 400);
  EXPECT_EQ(http_->request("POST", "/v1/call/" + call_id + "/ping", R"({"pid":"x"})").status, 400);
}

// The override returns the whole argument list, so it names --test-faults along with the timeout;
// the test depends on injected skew to reach five seconds without waiting.
class CallSeatTimeoutTest : public CallRoomTest {
  std::vector<std::string> relay_args() const override {
    return {"--test-faults", "--call-seat-timeout-ms", "5000"};
  }
};

// The seats age with the relay clock's injected skew, whole seconds at a time.
TEST_F(CallSeatTimeoutTest, ASeatThatStopsPingingLeavesTheRosterAndTheLastOneEndsTheCall) {
  const std::string call_id = new_uuid();
  const Seat pinging =
      seat_of(http_->request("POST", group_base(), create_body(call_id, false).dump(), group_auth(group.token())));
  const Seat silent = seat_of(http_->request("POST", group_base() + "/" + call_id + "/join", join_body().dump(),
                                             group_auth(group.token())));
  // The skew is an absolute offset and not added to the last one: 3, 6 and 12 are seconds since
  // the seats opened.
  ASSERT_EQ(set_faults({{"clock_skew", 3}}).status, 200);
  ASSERT_EQ(seat_post(group_base(), call_id, "ping", pinging).status, 200);
  // Six seconds after the seats opened: the silent one is past the timeout, the
  // one that pinged three seconds ago is not.
  ASSERT_EQ(set_faults({{"clock_skew", 6}}).status, 200);
  // This ping also renews the seat at second 6, which sets the start for the next step.
  EXPECT_EQ(seat_post(group_base(), call_id, "ping", pinging).json()["roster"], Json::array());
  EXPECT_EQ(seat_post(group_base(), call_id, "ping", silent).status, 404);
  // Second 12 is six past the last ping and so beyond the timeout of five. With its last seat gone
  // the call ends too.
  ASSERT_EQ(set_faults({{"clock_skew", 12}}).status, 200);
  EXPECT_EQ(count(call_id), 404);
}

class CallConnectTimeoutTest : public CallRoomTest {
  std::vector<std::string> relay_args() const override {
    return {"--test-faults", "--call-connect-timeout-ms", "5000"};
  }
};

// The offers here never bring a connection up: such a seat is gone long
// before the seat timeout, though it pings.
TEST_F(CallConnectTimeoutTest, ASeatWhoseMediaNeverConnectsIsDroppedThoughItPings) {
  const std::string call_id = new_uuid();
  const Json body = create_body(call_id, false);
  const Seat seat = seat_of(http_->request("POST", "/v1/call", body.dump(), room_auth()));
  // At 4 seconds the seat is within the limit of five and may ping. At 6 it is dropped although
  // that ping was only two seconds ago, so pinging does not extend the time allowed for
  // connecting.
  ASSERT_EQ(set_faults({{"clock_skew", 4}}).status, 200);
  ASSERT_EQ(seat_post("/v1/call", call_id, "ping", seat).status, 200);
  ASSERT_EQ(set_faults({{"clock_skew", 6}}).status, 200);
  EXPECT_EQ(seat_post("/v1/call", call_id, "ping", seat).status, 404);
}

// The two limits differ, 3 opens and 4 seat requests, so a test can tell which counter has run
// out.
class CallOpenLimitTest : public CallRoomTest {
  std::vector<std::string> relay_args() const override {
    return {"--test-faults", "--call-opens-per-minute", "3", "--seat-requests-per-minute", "4"};
  }
};

TEST_F(CallOpenLimitTest, CreatesJoinsAndSeatRequestsBeyondTheirRatesAre429WithRetryAfter) {
  const std::string call_id = new_uuid();
  // This create, the join and the second create use up the three opens, which shows that creates
  // and joins draw on one counter.
  const Seat seat = seat_of(http_->request("POST", "/v1/call", create_body(call_id, false).dump(), room_auth()));
  ASSERT_EQ(http_->request("POST", "/v1/call/" + call_id + "/join", join_body().dump(), room_auth()).status, 200);
  ASSERT_EQ(http_->request("POST", "/v1/call", create_body(new_uuid(), false).dump(), room_auth()).status, 200);
  // The three requests are all sent while the list is built, before the first check runs. The last
  // one uses a group with its own token, so a different kind of call does not escape the limit
  // either.
  for (const HttpReply& refused :
       {http_->request("POST", "/v1/call", create_body(new_uuid(), false).dump(), room_auth()),
        http_->request("POST", "/v1/call/" + call_id + "/join", join_body().dump(), room_auth()),
        http_->request("POST", group_base(), create_body(new_uuid(), false).dump(), group_auth(group.token()))}) {
    EXPECT_EQ(refused.status, 429) << refused.body;
    EXPECT_EQ(refused.error_code(), "rate_limited");
    // A missing header turns into 0 and fails the comparison instead of throwing.
    EXPECT_GE(std::stoi(refused.header("retry-after").value_or("0")), 1);
  }
  // Seat requests count apart: the opens used none of theirs.
  for (int i = 0; i < 4; ++i) ASSERT_EQ(seat_post("/v1/call", call_id, "ping", seat).status, 200) << i;
  EXPECT_EQ(seat_post("/v1/call", call_id, "ping", seat).status, 429);
  // Clears the counters so that the last ping shows the seat itself survived the refusals.
  ASSERT_EQ(http_->request("DELETE", "/test/rate-limits").status, 200);
  EXPECT_EQ(seat_post("/v1/call", call_id, "ping", seat).status, 200);
}

// The slow seat's media takes seconds to open, as a slow gathering would;
// meanwhile another call is created and joined.
TEST_F(CallRoomTest, ASlowSeatDoesNotDelayAnotherCallsJoin) {
  const std::string slow_call = new_uuid();
  // Created before the fault is armed; otherwise the creator's own seat would use up the single
  // slow one.
  ASSERT_EQ(http_->request("POST", "/v1/call", create_body(slow_call, false).dump(), room_auth()).status, 200);
  ASSERT_EQ(set_faults({{"slow_seats", {{"times", 1}, {"delay_ms", 5000}}}}).status, 200);
  // Runs on its own thread with its own client, because http_ stays in use here meanwhile. If an
  // assertion returns early, the future's destructor waits for the thread while slow_call,
  // captured by reference, still exists.
  auto slow = std::async(std::launch::async, [&] {
    return new_client()->request("POST", "/v1/call/" + slow_call + "/join", join_body().dump(), room_auth());
  });
  const auto armed = [&] { return http_->request("GET", "/test/faults").json()["slow_seats_armed"].get<int>(); };
  const auto bound = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  // Each pass makes a request, and the time bound ends the loop if the join never arrives. Without
  // this wait the other call's join could take the slow seat instead.
  while (armed() > 0 && std::chrono::steady_clock::now() < bound) {
  }
  ASSERT_EQ(armed(), 0) << "the slow join never reached the relay";

  const std::string other_call = new_uuid();
  ASSERT_EQ(http_->request("POST", "/v1/call", create_body(other_call, false).dump(), room_auth()).status, 200);
  const HttpReply joined = http_->request("POST", "/v1/call/" + other_call + "/join", join_body().dump(), room_auth());
  EXPECT_EQ(joined.status, 200) << joined.body;
  // A wait of zero only asks whether the slow join has finished. It must still be running, or the
  // quick join would prove nothing about delay.
  EXPECT_EQ(slow.wait_for(std::chrono::seconds(0)), std::future_status::timeout) << "the slow seat was not slow";
  EXPECT_EQ(slow.get().status, 200);
}

}  // namespace VELARO_FILE_SCOPE
}  // namespace velaro::relay_client
