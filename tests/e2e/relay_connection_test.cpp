/*
 * Runs the messenger against a relay process that crashes, stops, goes silent, fails posts or
 * enforces limits, and checks the connection state and the ids that arrive. Tests wait with
 * waitFor where the network alone must act, and with advanceUntil where a client timer has to run
 * out as well. The envelope id is what links a post to its delivery, so lost and repeated items
 * show up as missing ids or a count that is too high.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "network/transport_errors.h"
#include "relay_client/relay_exception.h"
#include "relay_client/transient.h"
#include "relay_harness.h"
#include "support/qt_await.h"

namespace velaro::app::e2e {
namespace VELARO_FILE_SCOPE {

using velaro::testing::await;

// Repeats vanish in the set, so comparing it with the posted ids finds lost or foreign items; the
// tests check the size of the list separately to find repeats.
std::set<std::string> distinct(const std::vector<std::string>& ids) { return {ids.begin(), ids.end()}; }

std::string idOf(const nlohmann::ordered_json& envelope) { return envelope["id"].get<std::string>(); }

TEST_F(RelayConnectionTest, LogsInReceivesAndAcknowledgesAndSurvivesARelayCrash) {
  auto account = registeredAccount(identityId);
  await(messenger->resume(account));
  ASSERT_TRUE(waitFor([&] { return connected(); }));

  std::set<std::string> posted;
  for (int i = 0; i < 3; ++i) {
    const auto item = envelope();
    posted.insert(idOf(item));
    await(messenger->relay().postInbox(account->sid(), item));
  }
  ASSERT_TRUE(waitFor([&] { return inbox.received.size() == 3; }));
  // An acknowledgement has no answer; a ping's pong follows it on the socket.
  const int pongs = sockets->pongs();
  // Waiting for a new pong makes sure that the relay has read the three acknowledgements before it
  // is crashed. Without it those items could be delivered again, and the final count of five would
  // fail.
  messenger->retryNow();
  clock->advance(0);
  ASSERT_TRUE(waitFor([&] { return sockets->pongs() > pongs; }));

  relay->crash_and_restart();
  // A limit of 0 still makes one pass: a short real wait, one step of 500 ms and a last look at
  // the condition.
  ASSERT_TRUE(advanceUntil([&] { return !connected(); }, 0));
  for (int i = 0; i < 2; ++i) {
    const auto item = envelope();
    posted.insert(idOf(item));
    await(messenger->relay().postInbox(account->sid(), item));
  }
  // The wait accepts five or more, so that a repeated item ends it too and is then reported by the
  // exact count below.
  ASSERT_TRUE(advanceUntil([&] { return connected() && inbox.received.size() >= 5; }, 5'000));
  EXPECT_EQ(distinct(inbox.received), posted);
  EXPECT_EQ(inbox.received.size(), 5u);  // what was acknowledged did not come again
}

TEST_F(RelayConnectionTest, ReconnectsWithTheBackoffWhileTheRelayIsDownAndWhenItComesBack) {
  auto account = registeredAccount(identityId);
  await(messenger->resume(account));
  ASSERT_TRUE(waitFor([&] { return connected(); }));
  relay->stop();
  ASSERT_TRUE(waitFor([&] { return !connected(); }));
  // Refused attempts at 1, 2 and 4 s of virtual time.
  advanceUntil([] { return false; }, 7'000);
  EXPECT_FALSE(connected());
  relay->restart();
  // The gaps so far doubled from 1 to 4 s; a next gap of 8 s ends well inside this limit.
  EXPECT_TRUE(advanceUntil([&] { return connected(); }, 20'000));
}

TEST_F(RelayConnectionTest, ASilentRelayIsFoundByTheWakeProbeAndLeftForANewConnection) {
  auto account = registeredAccount(identityId);
  await(messenger->resume(account));
  ASSERT_TRUE(waitFor([&] { return connected(); }));
  // The socket stays open, so no close event would tell the client that the relay is gone. It has
  // to find out by asking and getting no answer within the 5 s below.
  setFaults({{"socket", {{"silent", true}}}});
  messenger->retryNow();
  clock->advance(5'000);
  EXPECT_FALSE(connected());
  // Cleared before the client reconnects, or the new connection would meet the same silence.
  setFaults(nlohmann::json::object());
  EXPECT_TRUE(advanceUntil([&] { return connected(); }, 5'000));
  const auto item = envelope();
  await(messenger->relay().postInbox(account->sid(), item));
  EXPECT_TRUE(waitFor([&] { return inbox.received == std::vector<std::string>{idOf(item)}; }));
}

TEST_F(RelayConnectionTest, PostsThatFailOnTheWayAreReportedAsUnknownAndStoredOnceWhenRetried) {
  auto account = registeredAccount(identityId);
  const QString path = "/v1/" + account->sid() + "/inbox";
  // One fault for each of the four posts below, in their order: the late one, the dropped one, and
  // the failing one twice. They match on the inbox path, so the other requests of the test are not
  // touched.
  setFaults({{"http",
              {{{"path", path.toStdString()}, {"action", "delay"}, {"delay_ms", 1'000}},
               {{"path", path.toStdString()}, {"action", "drop_after_store"}},
               {{"path", path.toStdString()}, {"status", 502}, {"body", "html"}},
               {{"path", path.toStdString()}, {"status", 429}, {"code", "rate_limited"}, {"retry_after", "30"}}}}});
  const auto late = envelope();
  const auto dropped = envelope();
  const auto failing = envelope();

  // Time-out after the relay took the post: unknown, and a retry stores it once.
  auto timedOut = messenger->relay().postInbox(account->sid(), late);
  // The post is started but not yet awaited. Awaiting it first would let the delayed answer arrive
  // after its second of real time, because the virtual clock stands still meanwhile.
  clock->advance(15'000);
  std::exception_ptr failure;
  try {
    await(std::move(timedOut));
  } catch (...) {
    failure = std::current_exception();
  }
  EXPECT_TRUE(outcomeUnknown(failure));
  EXPECT_TRUE(isTransient(failure));

  // Qt may resend a request whose kept-alive connection closed without an
  // answer; the relay then stores the repeated id once and answers.
  try {
    await(messenger->relay().postInbox(account->sid(), dropped));
  } catch (const NetworkIoError& lost) {
    EXPECT_TRUE(lost.afterSending());
  }
  try {
    await(messenger->relay().postInbox(account->sid(), failing));
    ADD_FAILURE();
  } catch (const RelayException& e) {
    // The body is not the relay's JSON and carries no error code, so the code is formed from the
    // status.
    EXPECT_EQ(e.code(), "http_502");
    EXPECT_TRUE(outcomeUnknown(std::current_exception()));
  }
  try {
    await(messenger->relay().postInbox(account->sid(), failing));
    ADD_FAILURE();
  } catch (const RelayException& e) {
    EXPECT_EQ(e.status(), 429);
    EXPECT_EQ(e.retryAfter(), std::optional<qint64>(30));
    // A 429 is a definite refusal: the item was not stored, so its outcome is known, unlike after
    // the 502 above.
    EXPECT_FALSE(outcomeUnknown(std::current_exception()));
  }
  // The retries, with the same ids.
  for (const auto* item : {&late, &dropped, &failing}) await(messenger->relay().postInbox(account->sid(), *item));

  // The account logs in only now, so the posts so far ran without a socket and their items are
  // delivered after this point.
  await(messenger->resume(account));
  ASSERT_TRUE(waitFor([&] { return inbox.received.size() >= 3; }));
  // Whatever the relay stored comes before an item posted after it.
  const auto probe = envelope();
  await(messenger->relay().postInbox(account->sid(), probe));
  ASSERT_TRUE(waitFor([&] { return std::ranges::count(inbox.received, idOf(probe)) == 1; }));
  // Three items and the probe. A retry stored twice would have arrived before the probe and made
  // it five.
  EXPECT_EQ(inbox.received.size(), 4u);
  EXPECT_EQ(distinct(inbox.received),
            (std::set<std::string>{idOf(late), idOf(dropped), idOf(failing), idOf(probe)}));
}

class RateLimitedRelayTest : public RelayConnectionTest {
  // Replaces the base list and does not add to it, so --test-faults has to be repeated.
  std::vector<std::string> relayArgs() const override {
    return {"--test-faults", "--logins-per-minute", "1", "--posts-per-minute", "2"};
  }
};

TEST_F(RateLimitedRelayTest, TheRelaysRealLimitsSlowTheClientDownUntilTheyPass) {
  auto account = registeredAccount(identityId);
  await(messenger->resume(account));
  ASSERT_TRUE(waitFor([&] { return connected(); }));
  // Used again after suspend and wake, so the test relies on the messenger keeping the same socket
  // object.
  RelaySocket* socket = messenger->groupLinkOf(identityId);

  // The next login of this address within the minute is one too many: the
  // relay closes with 4429, and the client waits 30 to 90 s.
  await(messenger->suspend());
  messenger->wake();
  ASSERT_TRUE(advanceUntil([&] { return socket->isRateLimited(); }, 2'000));
  EXPECT_FALSE(connected());
  messenger->retryNow();  // a wake does not bypass the limit
  // Steps at 0 to 25,000 ms move the clock 25.5 s. With at most 2.5 s from the wait above that is
  // 28 s, still under the shortest wait of 30.
  EXPECT_FALSE(advanceUntil([&] { return connected(); }, 25'000));

  // The relay counts its minute in real time, which the virtual clock does not move, so its
  // counters are reset by request. The client's own wait goes on: 25.5 s and up to 70.5 s more
  // exceed the longest wait of 90.
  clearRateLimits();
  EXPECT_TRUE(advanceUntil([&] { return connected(); }, 70'000));
  EXPECT_FALSE(socket->isRateLimited());

  // These two use up the posts allowed per minute, so the third is refused.
  for (int i = 0; i < 2; ++i) await(messenger->relay().postInbox(account->sid(), envelope()));
  try {
    await(messenger->relay().postInbox(account->sid(), envelope()));
    ADD_FAILURE();
  } catch (const RelayException& e) {
    EXPECT_EQ(e.status(), 429);
    EXPECT_EQ(e.code(), "rate_limited");
    EXPECT_GE(e.retryAfter().value_or(0), 1);
    EXPECT_TRUE(isTransient(std::current_exception()));
  }
}

class LoginDeadlineRelayTest : public RelayConnectionTest {
  // The relay measures this deadline in real time, so it is kept short.
  std::vector<std::string> relayArgs() const override { return {"--test-faults", "--login-deadline-ms", "300"}; }
};

TEST_F(LoginDeadlineRelayTest, ASocketWhoseLoginsAreAllRefusedIsClosedAndTriesAgainSoon) {
  auto account = registeredAccount(identityId);
  // A single refusal: the first login fails and the one on the next connection succeeds.
  setFaults({{"socket", {{"sub_failure_code", "rate_limited"}, {"sub_failures", 1}}}});
  await(messenger->resume(account));
  RelaySocket* socket = messenger->groupLinkOf(identityId);
  // Refused, the relay closes the socket at its login deadline (4408), and
  // the next connection logs the SID in.
  EXPECT_TRUE(advanceUntil([&] { return connected(); }, 10'000));
  EXPECT_FALSE(socket->isRateLimited());
}

}  // namespace
}  // namespace velaro::app::e2e
