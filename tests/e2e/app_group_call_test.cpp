#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <vector>

#include "app_group_e2e.h"
#include "network/transport_errors.h"
#include "media/socket_http_transport.h"
#include "relay_client/relay_client.h"
#include "services/calls/webrtc_call_media.h"
#include "services/calls/webrtc_group_call_media.h"
#include "state/call_ports.h"
#include "state/group_call_ports.h"
#include "support/test_source_backend.h"
#include "support/wait_for.h"
#include "turn_server_process.h"

// Group and room calls of application states through the real relay: its
// call rooms and its forwarding unit carry every seat's media, coturn the
// 1:1 call that a room call takes over. Media comes from test sources.
namespace velaro::app::testing {
namespace VELARO_FILE_SCOPE {

using calls::GroupCallPhase;

// The relay until the test cuts the line; after that every request fails as
// when the device's network is gone.
class CuttableTransport final : public HttpTransport {
 public:
  explicit CuttableTransport(const RelayEndpoint& endpoint) : line_(endpoint) {}
  std::unique_ptr<HttpExchange> start(const HttpRequest& request) override {
    if (cut) return std::make_unique<Refused>();
    return line_.start(request);
  }
  bool cut = false;

 private:
  struct Refused final : HttpExchange {
    QCoro::Task<HttpAnswer> answer() override {
      throw SocketException(QStringLiteral("the line is cut"));
      co_return {};
    }
    void abort() override {}
  };
  SocketHttpTransport line_;
};

// One person's group calls: the call rooms' relay client on a line of its
// own, and the media of each seat, owned by the engine's calls.
struct GroupCalling {
  explicit GroupCalling(const RelayEndpoint& endpoint) : line(endpoint) {}
  CuttableTransport line;
  std::unique_ptr<RelayClient> rooms;
  std::vector<calls::WebRtcGroupCallMedia*> media;
};

// Made before the states and gone after them, which use it to the end.
struct CallingFirst {
  relay_client::TurnServerProcess turn;
  std::deque<GroupCalling> calling;
};

std::vector<std::string> relayArgs(const relay_client::TurnServerProcess& turn) {
  std::vector<std::string> args = turn.relay_args();
  // Well past the 30 s pings of virtual time, which real time may outrun;
  // the test ages a seat with the relay's clock skew.
  args.insert(args.end(), {"--call-seat-timeout-ms", "120000"});
  return args;
}

class AppGroupCallTest : protected CallingFirst, public AppGroupE2E {
 protected:
  // Media waits: several encoders and decoders share the machine.
  static constexpr int kMediaSteps = 600;

  AppGroupCallTest() : AppGroupE2E(relayArgs(turn)) {}

  struct Caller {
    Person person;
    GroupCalling* calls = nullptr;
    const QString& sid() const { return person.sid(); }
  };

  Caller caller(const QString& name) {
    GroupCalling& calls = calling.emplace_back(endpoint_);
    Person person = online(name, [this, &calls] {
      AppServices services;
      services.calls = [this](AppState& state, Messenger&, calls::TurnFetch turnServers) {
        return makeDirectCallService(state, state.direct(), clock_, std::move(turnServers), [this] {
          return std::make_unique<calls::WebRtcCallMedia>(
              clock_, calls::WebRtcCallMediaSettings{.backend = std::make_shared<TestSourceBackend>()});
        });
      };
      services.groupCalls = [this, &calls](AppState& state, Messenger& messenger, RelayClient&,
                                           calls::TurnFetch turnServers) {
        calls.rooms = std::make_unique<RelayClient>(calls.line, clock_, messenger.relayClock());
        return makeGroupCallEngine(state, state.direct(), *calls.rooms, clock_, std::move(turnServers), [&calls] {
          auto media = std::make_unique<calls::WebRtcGroupCallMedia>(std::make_shared<TestSourceBackend>());
          calls.media.push_back(media.get());
          return media;
        });
      };
      return services;
    });
    return {person, &calls};
  }

  static calls::GroupCallService& groupCalls(const Caller& caller) { return *caller.person.state().groupCalls(); }
  static std::optional<calls::GroupCallInfo> callOf(const Caller& caller) { return groupCalls(caller).call(); }
  static bool inPhase(const Caller& caller, GroupCallPhase phase) {
    const auto call = callOf(caller);
    return call && call->phase == phase;
  }

  static std::vector<const Caller*> othersOf(const Caller& caller, const std::vector<const Caller*>& everyone) {
    std::vector<const Caller*> others;
    for (const Caller* other : everyone) {
      if (other != &caller) others.push_back(other);
    }
    return others;
  }

  // The person's call shows one member per other seat, each by its SID, and
  // decodes every other's sound and, in a video call, every other's picture.
  static bool decodesEveryOther(const Caller& at, const std::vector<const Caller*>& others, bool video) {
    const auto call = callOf(at);
    if (!call || call->phase != GroupCallPhase::active || call->members.size() != qsizetype(others.size())) {
      return false;
    }
    const calls::WebRtcGroupCallMedia& media = *at.calls->media.back();
    for (const Caller* other : others) {
      const auto member = std::ranges::find_if(call->members, [&](const calls::GroupCallMember& shown) {
        return shown.sid == other->sid();
      });
      if (member == call->members.end()) return false;
      if (video && (!member->stream || media.decodedFrames(*member->stream) == 0)) return false;
    }
    const auto decoding = std::ranges::count_if(media.remoteMids(), [&](const QString& mid) {
      return media.decodedFrames(mid) > 0;
    });
    return decoding >= qsizetype(others.size() * (video ? 2 : 1));
  }

  bool everyoneDecodesEveryOther(const std::vector<const Caller*>& everyone, bool video) {
    return until(
        [&] {
          return std::ranges::all_of(everyone, [&](const Caller* caller) {
            return decodesEveryOther(*caller, othersOf(*caller, everyone), video);
          });
        },
        kMediaSteps);
  }

  // New pictures keep arriving from every member the person's call shows.
  bool picturesKeepComing(const Caller& at) {
    const calls::WebRtcGroupCallMedia& media = *at.calls->media.back();
    std::map<QString, std::uint64_t> before;
    // Named: a loop over a member of the returned value would outlive it.
    const std::optional<calls::GroupCallInfo> call = callOf(at);
    if (!call) return false;
    for (const calls::GroupCallMember& member : call->members) {
      if (!member.stream) return false;
      before[*member.stream] = media.decodedFrames(*member.stream);
    }
    return until([&] {
      return std::ranges::all_of(before, [&](const auto& seen) { return media.decodedFrames(seen.first) > seen.second; });
    });
  }

  static bool shows(const Caller& at, const Caller& other) {
    const auto call = callOf(at);
    return call && std::ranges::any_of(call->members, [&](const auto& member) { return member.sid == other.sid(); });
  }

  // The starter rings the others in the group; each answers.
  bool startAndAnswer(Caller& starter, const std::vector<Caller*>& rung, const QString& gid, bool video) {
    QStringList ring;
    for (const Caller* other : rung) ring.append(other->sid());
    await(groupCalls(starter).start(starter.person.account, groupOf(starter.person, gid), ring, video));
    for (Caller* other : rung) {
      if (!until([&] { return inPhase(*other, GroupCallPhase::ringing); })) return false;
      await(groupCalls(*other).accept());
    }
    return true;
  }

  void hangUp(const Caller& caller) {
    await(groupCalls(caller).hangup());
    EXPECT_TRUE(inPhase(caller, GroupCallPhase::ended));
  }

  // Arms the relay's faults through the person's relay client; each call
  // replaces the ones before, the clock skew included.
  static void setFaults(const Caller& caller, const nlohmann::json& faults) {
    const RelayReply reply = await(caller.person.state().messenger()->relay().send(
        "POST", QStringLiteral("/test/faults"), QByteArray::fromStdString(faults.dump())));
    ASSERT_EQ(reply.status, 200);
  }

  static bool faultsTaken(const Caller& caller) {
    const RelayReply reply =
        await(caller.person.state().messenger()->relay().send("GET", QStringLiteral("/test/faults")));
    return nlohmann::json::parse(reply.body.toStdString())["http_armed"] == 0;
  }
};

class GroupCallTest : public AppGroupCallTest {};

TEST_F(GroupCallTest, FourTalkThenSeeEachOtherAFifthIsPulledInAndTheCallWindsDownToItsEnd) {
  Caller alice = caller("alice");
  Caller bob = caller("bob");
  Caller carol = caller("carol");
  Caller dave = caller("dave");
  Caller erin = caller("erin");
  const QString gid = crew(alice.person, {&bob.person, &carol.person, &dave.person, &erin.person});
  ASSERT_FALSE(gid.isEmpty());
  const std::vector<const Caller*> four{&alice, &bob, &carol, &dave};

  ASSERT_TRUE(startAndAnswer(alice, {&bob, &carol, &dave}, gid, false));
  EXPECT_TRUE(everyoneDecodesEveryOther(four, false));
  for (const Caller* caller : four) hangUp(*caller);
  // The last one out ended the call for the group.
  ASSERT_TRUE(until([&] { return !groupCalls(erin).ongoing(gid); }));

  ASSERT_TRUE(startAndAnswer(alice, {&bob, &carol, &dave}, gid, true));
  ASSERT_TRUE(everyoneDecodesEveryOther(four, true));
  const QString callId = callOf(alice)->callId;

  // Erin was not rung; the group's notice lets her join. With a token that is
  // not the group's the relay refuses her seat.
  ASSERT_TRUE(until([&] { return groupCalls(erin).ongoing(gid).has_value(); }));
  const GroupPtr erinsGroup = groupOf(erin.person, gid);
  const QByteArray token = erinsGroup->token;
  erinsGroup->token = QByteArray(32, '\x07');
  await(groupCalls(erin).join(erin.person.account, erinsGroup));
  ASSERT_TRUE(until([&] { return inPhase(erin, GroupCallPhase::ended); }));
  EXPECT_EQ(callOf(erin)->endText, QStringLiteral("通话连接失败"));
  const GroupScope scope{gid, token};
  EXPECT_EQ(await(alice.calls->rooms->groupCallCount(scope, callId)), std::optional<qint64>(4));
  erinsGroup->token = token;
  ASSERT_TRUE(until([&] { return !callOf(erin); }));

  // With the right one she is pulled in by everyone's renegotiation.
  await(groupCalls(erin).join(erin.person.account, erinsGroup));
  const std::vector<const Caller*> five{&alice, &bob, &carol, &dave, &erin};
  ASSERT_TRUE(everyoneDecodesEveryOther(five, true));

  hangUp(bob);
  EXPECT_TRUE(until([&] {
    return std::ranges::none_of(std::vector{&alice, &carol, &dave, &erin}, [&](const Caller* at) { return shows(*at, bob); });
  }));

  // Carol's device dies: no leave, no pings, no media. Her seat outlives the
  // relay's time for it only on the relay's clock, moved in two steps with a
  // round of the others' pings between them.
  carol.calls->line.cut = true;
  await(carol.calls->media.back()->close());
  const std::string pings = "/v1/group/" + gid.toStdString() + "/call/" + callId.toStdString() + "/ping";
  setFaults(alice, {{"clock_skew", 60}, {"http", {{{"method", "POST"}, {"path", pings}, {"times", 3}, {"action", "delay"}}}}});
  clock_.advance(30'000);
  ASSERT_TRUE(waitFor([&] { return faultsTaken(alice); }));
  setFaults(alice, {{"clock_skew", 130}});
  const std::vector<const Caller*> three{&alice, &dave, &erin};
  EXPECT_TRUE(until([&] {
    return std::ranges::none_of(three, [&](const Caller* at) { return shows(*at, carol); });
  }));
  setFaults(alice, nlohmann::json::object());
  for (const Caller* at : three) EXPECT_TRUE(picturesKeepComing(*at)) << at->sid().toStdString();

  // The starter is the last one out and ends the call for the group.
  hangUp(dave);
  hangUp(erin);
  EXPECT_TRUE(until([&] { return callOf(alice)->members.isEmpty(); }));
  hangUp(alice);
  EXPECT_TRUE(until([&] {
    return std::ranges::none_of(std::vector{&bob, &dave, &erin}, [&](const Caller* member) {
      return groupCalls(*member).ongoing(gid).has_value();
    });
  }));
  EXPECT_EQ(await(alice.calls->rooms->groupCallCount(scope, callId)), std::nullopt);
}

class RoomCallTest : public AppGroupCallTest {};

TEST_F(RoomCallTest, ThreeFriendsTalkInARoomThatTookOverAOneToOneCall) {
  Caller alice = caller("alice");
  Caller bob = caller("bob");
  Caller carol = caller("carol");
  befriend(alice.person, bob.person);
  befriend(alice.person, carol.person);
  befriend(bob.person, carol.person);

  calls::CallService& direct = *alice.person.state().calls();
  await(direct.startCall(alice.person.account, friendOf(alice.person, bob.sid()), false));
  const auto oneToOne = [](const Caller& caller, calls::CallPhase phase) {
    const auto call = caller.person.state().calls()->call();
    return call && call->phase == phase;
  };
  ASSERT_TRUE(until([&] { return oneToOne(bob, calls::CallPhase::ringing); }));
  await(bob.person.state().calls()->accept());
  ASSERT_TRUE(until([&] { return oneToOne(alice, calls::CallPhase::active) && oneToOne(bob, calls::CallPhase::active); }));

  // Bob's side of the 1:1 call goes into the room without ringing; Carol is rung.
  const calls::RoomUpgrade upgrade{direct.call()->callId, bob.sid()};
  await(groupCalls(alice).startRoom(alice.person.account,
                                    {friendOf(alice.person, bob.sid()), friendOf(alice.person, carol.sid())}, false,
                                    upgrade));
  ASSERT_TRUE(until([&] { return inPhase(carol, GroupCallPhase::ringing); }));
  await(groupCalls(carol).accept());
  const std::vector<const Caller*> three{&alice, &bob, &carol};
  EXPECT_TRUE(everyoneDecodesEveryOther(three, false));
  EXPECT_FALSE(oneToOne(alice, calls::CallPhase::active));
  EXPECT_FALSE(oneToOne(bob, calls::CallPhase::active));

  for (const Caller* caller : three) hangUp(*caller);
}

}  // namespace VELARO_FILE_SCOPE
}  // namespace velaro::app::testing
