/*
 * Plays the relay's side of a WebSocket against RelaySocket and checks login, group subscriptions,
 * reconnecting, keep-alive and logging. The fixture's callbacks record what the socket reports and
 * supply what it asks for, namely login entries and group positions. A connection goes through a
 * fixed order: start() opens a link, the test accepts it and sends a challenge, the socket answers
 * with auth, and a ready frame that accepts a SID makes it connected. Waits pass only when a test
 * advances the virtual clock, and the retry delays are read back from the log.
 */
#include <gtest/gtest.h>

#include "fake_transports.h"
#include "relay_client/relay_socket.h"
#include "runtime/virtual_clock.h"
#include "support/log_capture.h"
#include "support/qt_await.h"

namespace velaro::app {
namespace VELARO_FILE_SCOPE {

using testing::FakeLink;
using testing::FakeWsConnector;
using Json = nlohmann::json;

// A socket against a relay the test plays, in virtual time, with the jitter
// factor fixed at 1 (a random draw of 0.5).
class RelaySocketTest : public ::testing::Test {
 protected:
  // The callbacks are filled in before the socket is built, because they are handed to its
  // constructor. The random source reads the member at each draw, so a test can change the jitter
  // in the middle of its run.
  RelaySocketTest() {
    callbacks.buildAuth = [this](const QString& nonce) -> QCoro::Task<QList<AuthEntry>> {
      noncesAsked.push_back(nonce);
      QList<AuthEntry> out;
      // The timestamp and signature are fixed, so the auth frame can be compared whole. An empty
      // eligible list gives an empty result, which the socket takes as having nobody to log in.
      for (const QString& sid : eligible) out.push_back({{"sid", sid.toStdString()}, {"ts", 1}, {"sig", "s"}});
      co_return out;
    };
    // A group without an entry yields 0, the default that QHash::value returns.
    callbacks.groupPosition = [this](const QString& gid) { return positions.value(gid); };
    callbacks.onError = [this](const Frame& f) { errors.push_back(f); };
    callbacks.onGroupFrame = [this](const Frame& f) { groupFrames.push_back(f); };
    callbacks.onMessage = [this](const Frame& f) { messages.push_back(f); };
    callbacks.onReady = [this](const Frame& f) { readies.push_back(f); };
    socket = std::make_unique<RelaySocket>("relay.test", connector, clock, relayClock, callbacks,
                                           [this] { return random; });
  }

  // Accepts the connection that is being opened and sends the challenge.
  FakeLink& openAndChallenge(const std::string& nonce = "n1") {
    FakeLink& link = connector.last();
    link.accept();
    // The server time equals the virtual time, so the challenge itself gives no reason to shift
    // the relay clock.
    link.receive({{"type", "challenge"}, {"nonce", nonce}, {"server_ts", clock.nowSeconds()}});
    clock.advance(0);  // the login entries are built on a later turn
    return link;
  }

  // The ready frame accepts sidA whatever eligible holds; a test that needs another SID accepted
  // has to send a further ready.
  FakeLink& login() {
    socket->start();
    FakeLink& link = openAndChallenge();
    link.receive({{"type", "ready"}, {"subs", Json::array({{{"sid", "sidA"}}})}, {"failed", Json::array()}});
    return link;
  }

  // The delay of the retry the socket scheduled last, from its log line.
  static qint64 lastRetryMs(const velaro::testing::LogCapture& log) {
    for (auto line = log.lines().rbegin(); line != log.lines().rend(); ++line) {
      if (line->startsWith("[relay] WS retry in ")) return line->mid(20).chopped(2).toLongLong();
    }
    return -1;
  }

  VirtualClock clock;
  RelayClock relayClock{clock};
  FakeWsConnector connector;
  RelaySocketCallbacks callbacks;
  double random = 0.5;
  QStringList eligible{"sidA"};
  QHash<QString, qint64> positions;
  QStringList noncesAsked;
  std::vector<Frame> errors, groupFrames, messages, readies;
  // Declared last so that it is destroyed first, while the clock, the connector and the callbacks'
  // data still exist.
  std::unique_ptr<RelaySocket> socket;
};

TEST_F(RelaySocketTest, LogsInWithTheEntriesAndSubscribesTheKnownGroups) {
  // Subscribing before there is a connection is allowed: the group is remembered and its group_sub
  // goes out after login.
  socket->subscribeGroup("gid1", QByteArray(32, '\x01'), 4);
  positions["gid1"] = 9;
  std::vector<bool> changes;
  socket->addConnectionListener([&](bool connected) { changes.push_back(connected); });
  FakeLink& link = login();

  EXPECT_EQ(link.url.toString(), "wss://relay.test/v1/ws");
  EXPECT_EQ(noncesAsked, QStringList{"n1"});
  const auto auth = link.framesOf("auth");
  ASSERT_EQ(auth.size(), 1u);
  EXPECT_EQ(auth[0]["subs"], Json::parse(R"([{"sid":"sidA","ts":1,"sig":"s"}])"));
  const auto groupSubs = link.framesOf("group_sub");
  ASSERT_EQ(groupSubs.size(), 1u);
  EXPECT_EQ(groupSubs[0]["since"], 9);  // the position, not the since given at subscription
  EXPECT_TRUE(socket->connected());
  EXPECT_EQ(changes, std::vector<bool>{true});
  EXPECT_EQ(readies.size(), 1u);

  // A second challenge on the same connection is ignored.
  link.receive({{"type", "challenge"}, {"nonce", "n2"}});
  clock.advance(0);
  EXPECT_EQ(noncesAsked.size(), 1);
  EXPECT_EQ(link.framesOf("auth").size(), 1u);
}

// With no entries to send, the socket closes the link and goes idle instead of retrying, since
// another attempt would end the same way. An hour passes without a new link, and it takes a
// start() to leave this state.
TEST_F(RelaySocketTest, AChallengeWithNoEligibleAccountLeavesTheSocketIdleUntilStarted) {
  eligible.clear();
  socket->start();
  FakeLink& first = openAndChallenge();
  EXPECT_TRUE(first.framesOf("auth").empty());
  EXPECT_FALSE(first.open);
  EXPECT_TRUE(socket->isIdle());
  clock.advance(3'600'000);
  EXPECT_EQ(connector.links.size(), 1u);

  eligible = {"sidA"};
  socket->start();
  ASSERT_EQ(connector.links.size(), 2u);
  openAndChallenge();
  EXPECT_EQ(connector.last().framesOf("auth").size(), 1u);
}

// The wait doubles from 1 s to 16 s, and the next step, 32 s, is capped at 30 s. Running on to
// twelve failures shows that the cap holds and the socket does not give up.
TEST_F(RelaySocketTest, ReconnectsAfter1To30SecondsDoublingAndTheTwelfthStillWaits30) {
  velaro::testing::LogCapture log;
  socket->start();
  std::vector<qint64> waits;
  for (int i = 0; i < 12; ++i) {
    connector.last().refuse("Connection refused");
    waits.push_back(lastRetryMs(log));
    const std::size_t before = connector.links.size();
    // Stopping 1 ms short and then taking the last step proves that the logged delay is the real
    // one, neither early nor late.
    clock.advance(waits.back() - 1);
    EXPECT_EQ(connector.links.size(), before) << i;
    clock.advance(1);
    EXPECT_EQ(connector.links.size(), before + 1) << i;
  }
  EXPECT_EQ(waits, (std::vector<qint64>{1'000, 2'000, 4'000, 8'000, 16'000, 30'000, 30'000, 30'000, 30'000,
                                        30'000, 30'000, 30'000}));
}

// A rate limit replaces the doubling backoff with about 60 s scaled by 0.5 plus the random draw: 0
// gives 30000 ms, and 0.999999 gives 89999.94, cut to 89999.
TEST_F(RelaySocketTest, ARateLimitCloseWaits30To90SecondsAndWakeDoesNotBypassIt) {
  velaro::testing::LogCapture log;
  FakeLink& link = login();
  random = 0.0;
  link.closeFromRelay(4429, "rate limited");
  EXPECT_TRUE(socket->isRateLimited());
  EXPECT_EQ(lastRetryMs(log), 30'000);

  socket->wake();  // no connection and rate limited: the pending retry stands
  EXPECT_EQ(connector.links.size(), 1u);
  clock.advance(30'000);
  ASSERT_EQ(connector.links.size(), 2u);
  random = 0.999999;
  // An ordinary failure while rate limited keeps the long wait and does not drop back to 1 s.
  connector.last().refuse("Connection reset");
  EXPECT_EQ(lastRetryMs(log), 89'999);
  clock.advance(89'999);
  ASSERT_EQ(connector.links.size(), 3u);

  // A ready with no accepted SID changes nothing; one that accepts ends it.
  FakeLink& again = openAndChallenge();
  again.receive({{"type", "ready"}, {"subs", Json::array()}, {"failed", Json::parse(R"([{"sid":"sidA","code":"x"}])")}});
  EXPECT_TRUE(socket->isRateLimited());
  again.receive({{"type", "ready"}, {"subs", Json::parse(R"([{"sid":"sidA"}])")}});
  EXPECT_FALSE(socket->isRateLimited());
  EXPECT_EQ(socket->backoffMs(), 1'000);
}

TEST_F(RelaySocketTest, ALoginTimeoutCloseRestartsTheBackoffUnlessRateLimited) {
  velaro::testing::LogCapture log;
  socket->start();
  // Four refusals wait 1, 2, 4 and 8 s, so the next wait would be 16 s. That makes the 1000 ms
  // after the 4408 close a real restart and not just the first step.
  for (int i = 0; i < 4; ++i) {
    connector.last().refuse("Connection refused");
    clock.advance(lastRetryMs(log));
  }
  openAndChallenge().closeFromRelay(4408);
  EXPECT_EQ(lastRetryMs(log), 1'000);

  clock.advance(1'000);
  // The limit can also arrive as an error frame on an open link. It then outranks the restart: the
  // same 4408 close now waits 60 s, the middle of the range.
  openAndChallenge().receive({{"type", "error"}, {"code", "rate_limited"}});
  EXPECT_TRUE(socket->isRateLimited());
  EXPECT_EQ(errors.size(), 1u);
  connector.last().closeFromRelay(4408);
  EXPECT_EQ(lastRetryMs(log), 60'000);
}

// Silence is counted from the last frame received, and the pings the socket sends do not extend
// it. The pong at 60 s starts the count anew, so the connection lives through another 74999 ms and
// dies on the next one. The pong's server_ts also sets the relay clock.
TEST_F(RelaySocketTest, PingsEvery30SecondsAndASilentConnectionIsDeadAfter75) {
  velaro::testing::LogCapture log;
  FakeLink& link = login();
  clock.advance(60'000);
  EXPECT_EQ(link.framesOf("ping").size(), 2u);
  // Pings went out at 30 s and 60 s; it is now 60 s, so the first one is 30 s old.
  EXPECT_EQ(link.framesOf("ping")[0]["ts"], clock.nowSeconds() - 30);
  link.receive({{"type", "pong"}, {"server_ts", clock.nowSeconds() + 3}});
  EXPECT_EQ(relayClock.offset(), 3);

  clock.advance(74'999);
  EXPECT_TRUE(socket->connected());
  clock.advance(1);
  EXPECT_FALSE(socket->connected());
  EXPECT_TRUE(log.lines().contains("[relay] WS dead: no frames for 75s, reconnecting"));
  EXPECT_FALSE(link.open);
  // The earlier ready had reset the backoff, so the first retry comes after 1 s.
  clock.advance(1'000);
  EXPECT_EQ(connector.links.size(), 2u);
}

// A connection may have died while the device slept, so wake() sends a ping at once and allows 5 s
// instead of 75. The msg frame at 4 s counts as the answer although it is no pong, and the
// connection is still up 10 s later.
TEST_F(RelaySocketTest, AWakeProbeDeclaresASilentConnectionDeadAfter5SecondsAndAnyFrameAnswersIt) {
  velaro::testing::LogCapture log;
  FakeLink& link = login();
  socket->wake();
  EXPECT_EQ(link.framesOf("ping").size(), 1u);
  clock.advance(4'000);
  link.receive({{"type", "msg"}, {"to", "sidA"}, {"id", "i1"}});
  clock.advance(10'000);
  EXPECT_TRUE(socket->connected());

  socket->wake();
  clock.advance(5'000);
  EXPECT_FALSE(socket->connected());
  EXPECT_TRUE(log.lines().contains("[relay] WS dead: no answer to the wake ping, reconnecting"));

  // Without a connection, wake reconnects at once with the backoff restarted.
  socket->wake();
  EXPECT_EQ(connector.links.size(), 2u);
  EXPECT_EQ(socket->backoffMs(), 1'000);
}

// An attempt that hangs is given up after 15 s and then treated like a refused one, with the
// normal 1 s retry.
TEST_F(RelaySocketTest, AConnectionThatDoesNotOpenIn15SecondsFails) {
  velaro::testing::LogCapture log;
  socket->start();
  clock.advance(15'000);
  EXPECT_TRUE(log.lines().contains("[relay] WS connect failed: TimeoutException: WS connect"));
  EXPECT_TRUE(connector.links[0]->destroyed);
  connector.links[0]->events.opened();  // too late: nothing happens
  EXPECT_EQ(lastRetryMs(log), 1'000);
}

// The ids are split in order, with no gap or overlap: 2500 become 1000, 1000 and 500, so the
// second frame starts at id 1000 and the third ends at 2499.
TEST_F(RelaySocketTest, AcknowledgesInFramesOfAtMostAThousandIds) {
  FakeLink& link = login();
  QStringList ids;
  for (int i = 0; i < 2'500; ++i) ids.push_back(QString::number(i));
  socket->ack("sidA", ids);
  const auto acks = link.framesOf("ack");
  ASSERT_EQ(acks.size(), 3u);
  EXPECT_EQ(acks[0]["ids"].size(), 1'000u);
  EXPECT_EQ(acks[1]["ids"].size(), 1'000u);
  EXPECT_EQ(acks[2]["ids"].size(), 500u);
  EXPECT_EQ(acks[1]["ids"][0], "1000");
  EXPECT_EQ(acks[2]["ids"].back(), "2499");
  EXPECT_EQ(acks[0]["sid"], "sidA");
}

// The two errors have opposite effects: revoked subscribes the group again from its current
// position, 12, while not_found drops it for good. The three group_sub frames are the two from
// login and this one. Both errors also reach onGroupFrame, so the owner learns of them.
TEST_F(RelaySocketTest, GroupErrorsResubscribeOrForgetTheGroup) {
  socket->subscribeGroup("gidR", "t1", 0);
  socket->subscribeGroup("gidN", "t2", 0);
  FakeLink& link = login();
  positions["gidR"] = 12;
  link.receive({{"type", "error"}, {"code", "revoked"}, {"gid", "gidR"}});
  link.receive({{"type", "error"}, {"code", "not_found"}, {"gid", "gidN"}});
  const auto subs = link.framesOf("group_sub");
  ASSERT_EQ(subs.size(), 3u);
  EXPECT_EQ(subs[2]["gid"], "gidR");
  EXPECT_EQ(subs[2]["since"], 12);
  EXPECT_EQ(groupFrames.size(), 2u);

  // The new token is sent on the open link and also remembered: after the reconnect gidR
  // subscribes with dDM, the unpadded base64 of t3, and gidN is gone.
  socket->updateGroupToken("gidR", "t3");
  EXPECT_EQ(link.framesOf("group_token").back()["token"], "dDM");
  link.closeFromRelay(1006);
  clock.advance(1'000);
  FakeLink& next = openAndChallenge();
  const auto resubscribed = next.framesOf("group_sub");
  ASSERT_EQ(resubscribed.size(), 1u);
  EXPECT_EQ(resubscribed[0]["gid"], "gidR");
  EXPECT_EQ(resubscribed[0]["token"], "dDM");
}

// The socket counts as connected while at least one SID is accepted. Losing sidA leaves sidB, so
// the flag stays true until sidB is replaced too, even though the link itself is not closed.
TEST_F(RelaySocketTest, SidErrorsAndReadyUpdateTheConnectedFlag) {
  eligible = {"sidA", "sidB"};
  FakeLink& link = login();
  link.receive({{"type", "ready"}, {"subs", Json::parse(R"([{"sid":"sidB"}])")}});
  link.receive({{"type", "error"}, {"code", "replaced"}, {"sid", "sidA"}});
  EXPECT_TRUE(socket->connected());
  link.receive({{"type", "error"}, {"code", "replaced"}, {"sid", "sidB"}});
  EXPECT_FALSE(socket->connected());
  EXPECT_EQ(errors.size(), 2u);
}

// An open link is not enough for sub_add: before the login nothing is sent. Once logged in, the
// entry goes out with its type added.
TEST_F(RelaySocketTest, SubAddGoesOutOnlyOnceAuthenticated) {
  socket->start();
  connector.last().accept();
  socket->addSub({{"sid", "sidB"}, {"ts", 2}, {"sig", "x"}});
  EXPECT_TRUE(connector.last().framesOf("sub_add").empty());
  FakeLink& link = login();
  socket->addSub({{"sid", "sidB"}, {"ts", 2}, {"sig", "x"}});
  EXPECT_EQ(link.framesOf("sub_add").back(), Json::parse(R"({"type":"sub_add","sid":"sidB","ts":2,"sig":"x"})"));
}

// Unlike the idle state and a lost connection, a closed socket also ignores wake(); only start()
// among the calls made here opens a link again.
TEST_F(RelaySocketTest, CloseStopsForGoodUntilStartedAgain) {
  FakeLink& link = login();
  velaro::testing::await(socket->close());
  EXPECT_FALSE(link.open);
  EXPECT_TRUE(socket->isStopped());
  clock.advance(3'600'000);
  EXPECT_EQ(connector.links.size(), 1u);
  socket->wake();
  EXPECT_EQ(connector.links.size(), 1u);
  socket->start();
  EXPECT_EQ(connector.links.size(), 2u);
}

// Identifiers are cut to 8 characters, and an error frame without sid or gid shows a dash for
// each. Pongs are left out, as they would only add noise. The array [1] is valid JSON of 3 bytes,
// but it is not an object, so it is logged as a non-JSON frame and reaches no callback recorded
// here as a message.
TEST_F(RelaySocketTest, FramesAreLoggedWithIdentifiersCut) {
  velaro::testing::LogCapture log;
  FakeLink& link = login();
  link.receive({{"type", "msg"}, {"to", "sidAAAAAAAAAAAA"}, {"id", "m1"}});
  link.receive({{"type", "group_msg"}, {"gid", "gid0123456789"}, {"seq", 4}, {"kind", "app"}});
  link.receive({{"type", "error"}, {"code", "bad"}, {"message", "why"}});
  link.receive({{"type", "pong"}});
  link.receive(Json::array({1}));
  EXPECT_TRUE(log.lines().contains("[relay] WS <- ready subs=[sidA] failed=[]"));
  EXPECT_TRUE(log.lines().contains("[relay] WS <- msg to=sidAAAAA id=m1"));
  EXPECT_TRUE(log.lines().contains("[relay] WS <- group_msg gid=gid01234 seq=4 kind=app"));
  EXPECT_TRUE(log.lines().contains("[relay] WS <- error code=bad sid=- gid=- why"));
  EXPECT_TRUE(log.lines().contains("[relay] WS <- non-JSON frame 3B"));
  EXPECT_FALSE(log.lines().join("\n").contains("pong"));
  EXPECT_EQ(messages.size(), 1u);
}

}  // namespace
}  // namespace velaro::app
