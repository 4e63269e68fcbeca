/*
 * Checks how the relay holds back a client that asks for too much, first with RateLimiter alone
 * under a clock moved by hand, then with relays given limits small enough to reach in a few
 * requests. Each fixture sets one limit through relay_args. Posts over the rate get 429, sockets
 * are closed with 4429 or 4408, and a connection over the cap gets no challenge. Deleting
 * /test/rate-limits forgets the counts, so a test can go on without waiting for a refill.
 */
#include <gtest/gtest.h>

#include "limits/rate_limiter.h"
#include "relay_fixture.h"

namespace velaro::relay_client {
namespace VELARO_FILE_SCOPE {

using velaro::relay::RateLimiter;
using Instant = std::chrono::steady_clock::time_point;

TEST(RateLimiterTest, RefillsEvenlyOverAMinuteAndCountsAddressesApart) {
  Instant now{};
  // The lambda holds now by reference, so now has to outlive the limiter, and each change to it
  // moves the limiter's time.
  RateLimiter limiter(6, [&] { return now; });  // one action per 10 s once the burst is spent
  for (int i = 0; i < 6; ++i) EXPECT_EQ(limiter.take("10.0.0.1"), std::nullopt) << i;
  // take() returns nullopt for an allowed action and otherwise the seconds until the next one: 60
  // / 6 = 10.
  EXPECT_EQ(limiter.take("10.0.0.1"), std::optional<std::int64_t>(10));
  EXPECT_EQ(limiter.take("10.0.0.2"), std::nullopt);

  now += std::chrono::seconds(4);
  // Four of the ten seconds have passed, so six remain. The refused attempt before did not
  // lengthen the wait.
  EXPECT_EQ(limiter.take("10.0.0.1"), std::optional<std::int64_t>(6));
  now += std::chrono::seconds(6);
  EXPECT_EQ(limiter.take("10.0.0.1"), std::nullopt);
  EXPECT_EQ(limiter.take("10.0.0.1"), std::optional<std::int64_t>(10));

  // A long pause refills to the burst, never beyond it.
  now += std::chrono::hours(1);
  for (int i = 0; i < 6; ++i) EXPECT_EQ(limiter.take("10.0.0.1"), std::nullopt) << i;
  // An hour at six a minute would be 360 actions if they piled up; the seventh is already refused.
  EXPECT_NE(limiter.take("10.0.0.1"), std::nullopt);
  limiter.clear();
  EXPECT_EQ(limiter.take("10.0.0.1"), std::nullopt);
}

TEST(RateLimiterTest, ZeroMeansNoLimit) {
  RateLimiter limiter(0);
  for (int i = 0; i < 1000; ++i) ASSERT_EQ(limiter.take("10.0.0.1"), std::nullopt);
}

// Three posts a minute means one every 60 / 3 = 20 seconds once the burst is spent, which is the
// upper bound for Retry-After below.
class PostLimitTest : public RelayTest {
  std::vector<std::string> relay_args() const override { return {"--test-faults", "--posts-per-minute", "3"}; }
};

TEST_F(PostLimitTest, PostsBeyondTheRateAre429WithRetryAfterUntilTheLimitsAreForgotten) {
  const TestAccount account = registered_account();
  const TestGroup group;
  for (int i = 0; i < 3; ++i) ASSERT_EQ(post_envelope(account.sid(), envelope()).status, 200) << i;

  const HttpReply inbox = post_envelope(account.sid(), envelope());
  EXPECT_EQ(inbox.status, 429);
  EXPECT_EQ(inbox.error_code(), "rate_limited");
  // A missing header turns into 0, which the lower bound of 1 then rejects.
  const int wait = std::stoi(inbox.header("retry-after").value_or("0"));
  EXPECT_GE(wait, 1);
  EXPECT_LE(wait, 20);
  // Group posts draw on the same count as inbox posts, and the limit comes before the lookup: this
  // group was never created, yet the answer is 429 and not 404.
  EXPECT_EQ(post_group(group, group.token(), {{"id", new_uuid()}}).status, 429);

  // Reads and other requests are not posts.
  EXPECT_EQ(http_->request("GET", "/v1/" + account.sid() + "/bundle").status, 200);
  EXPECT_EQ(put_bundle(account).status, 200);

  ASSERT_EQ(http_->request("DELETE", "/test/rate-limits").status, 200);
  EXPECT_EQ(post_envelope(account.sid(), envelope()).status, 200);
}

class LoginLimitTest : public RelayTest {
  std::vector<std::string> relay_args() const override { return {"--test-faults", "--logins-per-minute", "2"}; }
};

TEST_F(LoginLimitTest, ALoginBeyondTheRateClosesTheSocketWith4429) {
  const TestAccount account = registered_account();
  Json ready;
  auto first = logged_in({&account}, &ready);
  EXPECT_EQ(ready["subs"].size(), 1u);
  auto second = logged_in({&account});

  auto third = new_socket();
  const std::string nonce = third->expect("challenge")["nonce"];
  // The login itself is good and the account is registered; only the two logins before it make the
  // relay refuse.
  third->send({{"type", "auth"}, {"subs", {account.ws_auth(nonce, unix_now())}}});
  EXPECT_EQ(third->wait_closed(), std::optional<std::uint16_t>(4429));

  ASSERT_EQ(http_->request("DELETE", "/test/rate-limits").status, 200);
  // The returned socket is dropped at once, as only the ready frame matters here.
  logged_in({&account}, &ready);
  EXPECT_EQ(ready["subs"].size(), 1u);
}

class LoginDeadlineTest : public RelayTest {
  std::vector<std::string> relay_args() const override { return {"--test-faults", "--login-deadline-ms", "300"}; }
};

TEST_F(LoginDeadlineTest, ASocketThatLogsNothingInIsClosedWith4408) {
  const TestAccount account = registered_account();
  const TestAccount unknown(unix_now());
  const TestGroup group;
  ASSERT_EQ(create_group(group).status, 200);

  auto silent = new_socket();
  silent->expect("challenge");
  auto refused = new_socket();
  const std::string nonce = refused->expect("challenge")["nonce"];
  refused->send({{"type", "auth"}, {"subs", {unknown.ws_auth(nonce, unix_now())}}});
  // The auth was answered, but its only sub failed. A ready frame without a successful login does
  // not lift the deadline.
  EXPECT_EQ(refused->expect("ready")["failed"].size(), 1u);
  auto member = logged_in({&account});
  // A group subscription alone, with no account logged in, is enough to keep a socket open.
  auto group_only = group_socket(group, group.token(), 0);
  group_only->expect("group_ready");

  EXPECT_EQ(silent->wait_closed(), std::optional<std::uint16_t>(4408));
  EXPECT_EQ(refused->wait_closed(), std::optional<std::uint16_t>(4408));
  // Past the deadline, the sockets that logged in still answer.
  for (auto* socket : {member.get(), group_only.get()}) {
    socket->send({{"type", "ping"}, {"ts", unix_now()}});
    EXPECT_NO_THROW(socket->expect("pong"));
  }
}

class ConnectionCapTest : public RelayTest {
  std::vector<std::string> relay_args() const override {
    return {"--test-faults", "--max-connections-per-address", "3"};
  }
};

TEST_F(ConnectionCapTest, OneAddressGetsNoMoreThanItsShareOfConnections) {
  // The fixture's HTTP client holds the first of the three.
  registered_account();
  auto first = new_socket();
  // Reading the challenge makes sure this connection was admitted before the next one is opened,
  // so the order in which the slots fill is certain.
  first->expect("challenge");
  auto second = new_socket();
  second->expect("challenge");
  EXPECT_THROW(new_socket()->expect("challenge"), std::runtime_error);

  // A slot comes free when a connection ends; the relay notices the close
  // after a round trip or two.
  second->close();
  bool admitted = false;
  // A refused attempt is a round trip in itself, which gives the relay time to notice the close.
  // The bound of 50 turns a slot that stays taken into a failure instead of an endless loop.
  for (int attempt = 0; attempt < 50 && !admitted; ++attempt) {
    try {
      new_socket()->expect("challenge");
      admitted = true;
    } catch (const std::runtime_error&) {
    }
  }
  EXPECT_TRUE(admitted);
}

}  // namespace
}  // namespace velaro::relay_client
