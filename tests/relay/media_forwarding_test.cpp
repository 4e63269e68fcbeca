/*
 * Runs calls through the relay with WebRTC peers that publish audio and, if asked, video, and
 * measures what arrives at the members who pull it. seat() creates the call for the first member
 * and joins it for later ones, pull() asks for tracks and completes the renegotiation, and
 * expect_flowing() waits for packets on the lines that pull() recorded, so they have to run in
 * that order. The members of a test share one call id and one room token.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <future>
#include <map>
#include <memory>
#include <set>

#include "crypto/random.h"
#include "encoding/base64url.h"
#include "relay_fixture.h"
#include "webrtc_test_peer.h"

namespace velaro::relay_client {
namespace VELARO_FILE_SCOPE {

// More packets than a branch that blocks would let through: a stalled
// forwarding path stops well before this.
constexpr std::size_t kVideoPackets = 400;
// The dead seat test below counts on 100 audio packets in about two seconds; at that pace 150
// packets are some three seconds of sound.
constexpr std::size_t kAudioPackets = 150;

// Owns one participant's connection, so it can be moved but not copied, and resetting peer ends
// the connection without a word to the relay. A mid names a line within one connection only. That
// is why pulled is looked up by the publisher's pid and track name and gives the mid at this
// member, which can differ from the mid in the publisher's own published list.
struct Member {
  std::unique_ptr<WebRtcTestPeer> peer;
  std::string pid;
  std::string ptoken;
  std::vector<std::pair<std::string, std::string>> published;  // (mid, name)
  std::string offer;
  std::map<std::string, std::map<std::string, std::string>> pulled;  // pid -> name -> mid at this member
};

class MediaForwardingTest : public RelayTest {
 protected:
  // Sets a seat's credentials beside the request's own fields. update() overwrites equal keys, so
  // extra must not contain pid or ptoken unless it is meant to replace them.
  Json auth_body(const Member& member, Json extra = Json::object()) {
    Json body = {{"pid", member.pid}, {"ptoken", member.ptoken}};
    body.update(extra);
    return body;
  }

  Member seat(bool video) {
    Member member;
    member.peer = std::make_unique<WebRtcTestPeer>(video, "member" + std::to_string(++members_));
    const WebRtcTestPeer::Published published = member.peer->publish();
    member.published = published.tracks;
    member.offer = published.sdp;
    Json tracks = Json::array();
    for (const auto& [mid, name] : published.tracks) tracks.push_back({{"mid", mid}, {"name", name}});
    // Has to be read before call_id_ is filled in, since both the body and the path below depend
    // on it.
    const bool first = call_id_.empty();
    if (first) call_id_ = new_uuid();
    const Json body = first ? Json{{"call_id", call_id_}, {"media", "video"}, {"ring", Json::array()},
                                   {"sdp", published.sdp}, {"tracks", tracks}}
                            : Json{{"sdp", published.sdp}, {"tracks", tracks}};
    const HttpReply opened =
        http_->request("POST", first ? "/v1/call" : "/v1/call/" + call_id_ + "/join", body.dump(), auth());
    EXPECT_EQ(opened.status, 200) << opened.body;
    // The status check above does not stop the function, so absent fields fall back to empty
    // strings here, and the failure is reported with the reply's body.
    const Json answer = opened.json();
    member.pid = answer.value("pid", "");
    member.ptoken = answer.value("ptoken", "");
    member.peer->apply_answer(answer.value("sdp", ""));
    return member;
  }

  // Pulls every track of `from`; answers the relay's offer unless told not to.
  void pull(Member& to, const Member& from, bool answer = true) { pull(to, std::vector<const Member*>{&from}, answer); }
  // Asks for the tracks of all publishers in one request, so a single offer and answer cover them.
  // The ASSERTs return from this helper only: after a failure the test goes on, and a track that
  // was not recorded makes a later pulled.at() throw.
  void pull(Member& to, const std::vector<const Member*>& from, bool answer = true) {
    Json wanted = Json::array();
    for (const Member* publisher : from) {
      for (const auto& [mid, name] : publisher->published) wanted.push_back({{"pid", publisher->pid}, {"name", name}});
    }
    const HttpReply pulled = http_->request("POST", "/v1/call/" + call_id_ + "/pull",
                                            auth_body(to, {{"tracks", wanted}}).dump());
    ASSERT_EQ(pulled.status, 200) << pulled.body;
    const Json reply = pulled.json();
    ASSERT_TRUE(reply.contains("sdp")) << pulled.body;
    for (const Json& track : reply["tracks"]) {
      ASSERT_TRUE(track.contains("mid")) << pulled.body;
      to.pulled[track["pid"]][track["name"]] = track["mid"];
    }
    // The mids are recorded by now, so a test that leaves the offer unanswered can still look up
    // the lines and count their packets.
    if (!answer) return;
    const std::string sdp = to.peer->answer_offer(reply["sdp"]);
    ASSERT_EQ(http_->request("PUT", "/v1/call/" + call_id_ + "/renegotiate", auth_body(to, {{"sdp", sdp}}).dump())
                  .status,
              200);
  }

  // Video is checked only where the publisher had some: a member seated without it has no such
  // entry in pulled. Calling this before pull() makes at() throw.
  static void expect_flowing(Member& to, const Member& from) {
    const auto& mids = to.pulled.at(from.pid);
    EXPECT_GE(to.peer->wait_for_packets(mids.at("audio"), kAudioPackets), kAudioPackets);
    if (mids.contains("video")) {
      EXPECT_GE(to.peer->wait_for_packets(mids.at("video"), kVideoPackets), kVideoPackets);
    }
  }

  // The room token opens a call or joins it. Once seated, a member proves itself with pid and
  // ptoken in the body instead.
  HttpsClient::Headers auth() const { return {{"X-IM-Room-Token", base64url_encode(room_token_)}}; }

  const Bytes room_token_ = crypto::random_bytes(32);
  std::string call_id_;
  int members_ = 0;
};

// One suite per case, so that CTest runs them side by side.
class CreateFloodTest : public MediaForwardingTest {
  // Seating the two members of the running call spends two of these ten opens, which leaves eight
  // for the flood.
  std::vector<std::string> relay_args() const override { return {"--test-faults", "--call-opens-per-minute", "10"}; }
};
class ForwardedPayloadTest : public MediaForwardingTest {};
class SilentPullerTest : public MediaForwardingTest {};
class KeyframeRequestTest : public MediaForwardingTest {};
class LeavingSeatTest : public MediaForwardingTest {};
class TwoVideoLinesTest : public MediaForwardingTest {};
// Seats never time out here: only their media can take them out.
class DeadSeatTest : public MediaForwardingTest {
  // 600000 ms is ten minutes, far beyond the 60 seconds the test below is ready to wait.
  std::vector<std::string> relay_args() const override { return {"--call-seat-timeout-ms", "600000"}; }
};

TEST_F(ForwardedPayloadTest, EveryPulledTrackArrivesWithItsPayloadAsThePublisherSentIt) {
  Member first = seat(true);
  Member second = seat(true);
  pull(second, first);
  pull(first, second);
  expect_flowing(second, first);
  expect_flowing(first, second);

  // Sequence numbers are the relay's to set; the payloads are not. What
  // arrived is read before what was sent, so every packet read was sent.
  const auto received = second.peer->received_payloads(second.pulled.at(first.pid).at("video"));
  std::set<std::string> sent;
  for (const auto& [seq, payload] : first.peer->sent_video_payloads()) sent.insert(payload);
  // The loop passes trivially when nothing was received, so the count demands that at least 400 /
  // 2 = 200 payloads were really compared.
  std::size_t compared = 0;
  for (const auto& [seq, payload] : received) {
    EXPECT_TRUE(sent.contains(payload)) << "packet " << seq;
    ++compared;
  }
  EXPECT_GE(compared, kVideoPackets / 2);
}

TEST_F(SilentPullerTest, APullerThatNeverAnswersHoldsNoOtherPullerBack) {
  Member publisher = seat(true);
  Member silent = seat(false);
  Member listening = seat(false);
  // The unanswered pull comes first, so the stalled branch already exists when the second puller
  // joins the same publisher.
  pull(silent, publisher, /*answer=*/false);
  pull(listening, publisher);
  expect_flowing(listening, publisher);
  // Confirms that the silent member really was a stalled branch while the other one was measured.
  EXPECT_EQ(silent.peer->packets(silent.pulled.at(publisher.pid).at("video")), 0u);
}

// A client that creates calls as fast as it can, from the address of the
// running call, gets 429 beyond its rate; the running call's media goes on
// and its seats are answered meanwhile.
TEST_F(CreateFloodTest, AFloodOfCreatesIsRefusedWithoutSlowingARunningCall) {
  Member first = seat(false);
  Member second = seat(false);
  pull(second, first);
  expect_flowing(second, first);

  const std::string audio = second.pulled.at(first.pid).at("audio");
  const std::size_t before = second.peer->packets(audio);
  // The flood has its own client, so http_ stays with the test's thread. A future from std::async
  // waits for its thread when destroyed, so the fixture behind this outlives the flood even if the
  // test leaves early.
  auto flood = std::async(std::launch::async, [this, offer = first.offer] {
    const auto client = new_client();
    std::map<int, int> statuses;
    for (int i = 0; i < 200; ++i) {
      const Json body = {{"call_id", new_uuid()}, {"media", "voice"}, {"ring", Json::array()}, {"sdp", offer},
                         {"tracks", Json::array()}};
      ++statuses[client->request("POST", "/v1/call", body.dump(), auth()).status];
    }
    return statuses;
  });
  EXPECT_EQ(http_->request("POST", "/v1/call/" + call_id_ + "/ping", auth_body(second).dump()).status, 200);
  // Counted from the number read before the flood began, so packets from the calm time do not help
  // to reach the mark.
  EXPECT_GE(second.peer->wait_for_packets(audio, before + kAudioPackets), before + kAudioPackets);
  const std::map<int, int> statuses = flood.get();
  // 10 - 2 = 8 creates can succeed at most, so at least 200 - 8 = 192 of the flood must be
  // refused. contains() is asked first because at() throws for a status that did not occur.
  EXPECT_LE(statuses.contains(200) ? statuses.at(200) : 0, 8) << "two of the ten opens went to the running call";
  EXPECT_GE(statuses.contains(429) ? statuses.at(429) : 0, 192);
  EXPECT_EQ(http_->request("POST", "/v1/call/" + call_id_ + "/ping", auth_body(first).dump()).status, 200);
}

TEST_F(KeyframeRequestTest, AKeyframeRequestOfAPullerReachesThePublisher) {
  Member publisher = seat(true);
  Member puller = seat(false);
  pull(puller, publisher);
  expect_flowing(puller, publisher);
  // Setting up the pull may have caused requests already; only growth beyond this number counts as
  // the puller's own.
  const std::size_t before = publisher.peer->keyframe_requests();
  puller.peer->request_keyframe(puller.pulled.at(publisher.pid).at("video"));
  EXPECT_GT(publisher.peer->wait_for_keyframe_requests(before + 1), before);
}

TEST_F(LeavingSeatTest, ASeatThatLeavesTakesOnlyItsOwnTracksAway) {
  Member staying = seat(true);
  Member leaving = seat(false);
  Member puller = seat(false);
  // Both publishers' tracks come to the puller over one connection, so taking one publisher's
  // lines away could disturb the other's.
  pull(puller, {&staying, &leaving});
  expect_flowing(puller, staying);
  expect_flowing(puller, leaving);
  ASSERT_EQ(http_->request("POST", "/v1/call/" + call_id_ + "/leave", auth_body(leaving).dump()).status, 200);
  // The peer goes only after the relay has confirmed the leave, so it is the request that frees
  // the seat and not a lost connection.
  leaving.peer.reset();
  const std::string video = puller.pulled.at(staying.pid).at("video");
  const std::size_t before = puller.peer->packets(video);
  // The starting count was read after the leave, so these 400 / 2 = 200 packets were counted with
  // the other seat already gone.
  EXPECT_GE(puller.peer->wait_for_packets(video, before + kVideoPackets / 2), before + kVideoPackets / 2);
}

// A seat whose program dies says nothing: its connection stops answering.
// The relay finds it gone by its media, well before a seat timeout, and the
// roster of the next ping no longer lists it. The pings are paced by the
// media of the seat that stays, about two seconds apart.
TEST_F(DeadSeatTest, ASeatWhoseProgramDiedLeavesTheRosterWithinHalfAMinute) {
  Member publisher = seat(false);
  Member dying = seat(false);
  Member puller = seat(false);
  pull(puller, {&publisher, &dying});
  expect_flowing(puller, publisher);
  expect_flowing(puller, dying);
  dying.peer.reset();
  const auto died = std::chrono::steady_clock::now();

  const std::string audio = puller.pulled.at(publisher.pid).at("audio");
  bool listed = true;
  // The limit of 60 seconds makes a seat that is never dropped end in a failed check instead of an
  // endless loop.
  while (listed && std::chrono::steady_clock::now() - died < std::chrono::seconds(60)) {
    // The target is taken afresh in each round, so the wait is for 100 new packets. It also shows
    // that the staying publisher's media keeps coming while the relay finds the other seat dead.
    const std::size_t next = puller.peer->packets(audio) + 100;
    ASSERT_GE(puller.peer->wait_for_packets(audio, next), next);
    const HttpReply pinged = http_->request("POST", "/v1/call/" + call_id_ + "/ping", auth_body(puller).dump());
    ASSERT_EQ(pinged.status, 200) << pinged.body;
    listed = std::ranges::any_of(pinged.json()["roster"], [&](const Json& seat) { return seat["pid"] == dying.pid; });
  }
  EXPECT_FALSE(listed);
  // The seat is only looked for between waits of about two seconds, so the bound allows five
  // seconds beyond the half minute.
  EXPECT_LT(std::chrono::steady_clock::now() - died, std::chrono::seconds(35));
  // The publisher sent no ping during the loop, so its seat has lasted without one while the dead
  // one was removed.
  EXPECT_EQ(http_->request("POST", "/v1/call/" + call_id_ + "/ping", auth_body(publisher).dump()).status, 200);
}

TEST_F(TwoVideoLinesTest, APullerOfTwoCamerasGetsEachOnItsOwnLine) {
  Member first = seat(true);
  Member second = seat(true);
  // This member publishes no video, so the video lines compared below are the two it pulled.
  Member puller = seat(false);
  pull(puller, {&first, &second});
  expect_flowing(puller, first);
  expect_flowing(puller, second);

  // Each line brings its own publisher's frames, not the other's.
  for (const Member* publisher : {&first, &second}) {
    std::set<std::string> sent;
    for (const auto& [seq, payload] : publisher->peer->sent_video_payloads()) sent.insert(payload);
    // What was sent is read before what arrived, so the newest packets received may be absent from
    // the set. That is why matches are counted and a stray miss is no failure; with the two lines
    // swapped, the count would fall short of 200.
    std::size_t matched = 0;
    for (const auto& [seq, payload] : puller.peer->received_payloads(puller.pulled.at(publisher->pid).at("video"))) {
      if (sent.contains(payload)) ++matched;
    }
    EXPECT_GE(matched, kVideoPackets / 2) << publisher->pid;
  }
}

}  // namespace VELARO_FILE_SCOPE
}  // namespace velaro::relay_client
