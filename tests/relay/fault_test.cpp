/*
 * Checks the relay's fault injection from the client's side: prepared HTTP answers, disturbed
 * sockets and a shifted clock. A test first creates the accounts, groups or messages it needs,
 * then describes the faults as JSON through set_faults(), and then talks to the relay as usual.
 * HTTP faults are used up one by one, whereas a switch such as "silent" lasts until the faults are
 * set anew. Order therefore matters: a request or socket too many would take a fault meant for a
 * later step.
 */
#include <gtest/gtest.h>

#include "crypto/random.h"
#include "encoding/base64url.h"
#include "relay_fixture.h"

namespace velaro::relay_client {
namespace VELARO_FILE_SCOPE {

using FaultTest = RelayTest;

TEST_F(FaultTest, AnswersAsArmedThenNormallyAgain) {
  const TestAccount account = registered_account();
  const std::string path = "/v1/" + account.sid() + "/bundle";
  // Three faults wait for the same path, and each GET uses up one: 429, 502, 503. The fourth GET
  // gets the real answer. The two retry_after values cover both forms that HTTP allows, a number
  // of seconds and a date.
  ASSERT_EQ(set_faults({{"http",
                         {{{"method", "GET"},
                           {"path", path},
                           {"status", 429},
                           {"code", "rate_limited"},
                           {"retry_after", "30"}},
                          {{"method", "GET"}, {"path", path}, {"status", 502}, {"body", "html"}},
                          {{"method", "GET"},
                           {"path", path},
                           {"status", 503},
                           {"body", "empty"},
                           {"retry_after", "Wed, 21 Oct 2015 07:28:00 GMT"}}}}})
                .status,
            200);
  // Asking for the count uses up no fault, because this path matches none of them.
  EXPECT_EQ(Json::parse(http_->request("GET", "/test/faults").body)["http_armed"], 3);
  // The first matching fault answers each time, then the next.
  const HttpReply limited = http_->request("GET", path);
  EXPECT_EQ(limited.status, 429);
  EXPECT_EQ(limited.error_code(), "rate_limited");
  EXPECT_EQ(limited.header("retry-after"), "30");
  const HttpReply html = http_->request("GET", path);
  EXPECT_EQ(html.status, 502);
  EXPECT_TRUE(html.body.starts_with("<html>"));
  const HttpReply empty = http_->request("GET", path);
  EXPECT_EQ(empty.status, 503);
  EXPECT_TRUE(empty.body.empty());
  EXPECT_EQ(empty.header("retry-after"), "Wed, 21 Oct 2015 07:28:00 GMT");
  EXPECT_EQ(Json::parse(http_->request("GET", "/test/faults").body)["http_armed"], 0);
  EXPECT_EQ(http_->request("GET", path).status, 200);
}

TEST_F(FaultTest, GroupConflictsWithAndWithoutCurrentEpoch) {
  // The armed path is just the beginning of the requested one and no method is given, yet the
  // POSTs below match.
  ASSERT_EQ(
      set_faults({{"http",
                   {{{"path", "/v1/group/"}, {"status", 409}, {"code", "conflict"}, {"current_epoch", 7}},
                    {{"path", "/v1/group/"}, {"status", 409}, {"code", "conflict"}},
                    {{"path", "/v1/group/"}, {"status", 401}, {"code", "unauthorized"}}}}})
          .status,
      200);
  // The group id is random and was never created, so the expected answers can come only from the
  // faults.
  const std::string path = "/v1/group/" + base64url_encode(crypto::random_bytes(32)) + "/msg";
  const HttpReply with_epoch = http_->request("POST", path, "{}");
  EXPECT_EQ(with_epoch.status, 409);
  EXPECT_EQ(with_epoch.json()["current_epoch"], 7);
  const HttpReply without = http_->request("POST", path, "{}");
  EXPECT_EQ(without.status, 409);
  EXPECT_FALSE(without.json().contains("current_epoch"));
  EXPECT_EQ(http_->request("POST", path, "{}").status, 401);
}

TEST_F(FaultTest, ADelayOutlastsTheClientAndADroppedAnswerStillStores) {
  const TestAccount account = registered_account();
  const std::string path = "/v1/" + account.sid() + "/inbox";
  // The first POST takes the delay and the second the drop. The client gives up after 300 ms, well
  // before the 1500 ms are over, so it never sees an answer to the delayed one.
  ASSERT_EQ(set_faults({{"http",
                         {{{"path", path}, {"action", "delay"}, {"delay_ms", 1500}},
                          {{"path", path}, {"action", "drop_after_store"}}}}})
                .status,
            200);
  const Json delayed = envelope();
  EXPECT_THROW(http_->request("POST", path, delayed.dump(), {}, std::chrono::milliseconds(300)),
               RequestTimeout);
  const Json dropped = envelope();
  EXPECT_THROW(http_->request("POST", path, dropped.dump()), std::runtime_error);

  // Both were stored: the delayed one once its delay ran out.
  auto socket = logged_in({&account});
  // A set, because the order is not fixed: the dropped message can be stored while the delayed one
  // still waits. The default limit of expect(), 5 seconds, is longer than the rest of the delay.
  std::set<std::string> ids;
  for (int i = 0; i < 2; ++i) ids.insert(socket->expect("msg")["id"].get<std::string>());
  EXPECT_EQ(ids, (std::set<std::string>{delayed["id"], dropped["id"]}));
}

TEST_F(FaultTest, SocketsAreClosedWithTheArmedCodes) {
  ASSERT_EQ(set_faults({{"socket", {{"close_codes", {4429, 4408}}}}}).status, 200);
  // Each new socket uses up one code, in the order given, so the third is greeted normally. The
  // temporary client lives until the end of its statement, long enough for the wait.
  EXPECT_EQ(new_socket()->wait_closed(), std::optional<std::uint16_t>(4429));
  EXPECT_EQ(new_socket()->wait_closed(), std::optional<std::uint16_t>(4408));
  new_socket()->expect("challenge");
}

TEST_F(FaultTest, ASilentRelaySendsNothingUntilTheFaultEnds) {
  auto socket = new_socket();
  // The challenge has to be taken first; left in the queue, it would be what next() returns below.
  socket->expect("challenge");
  ASSERT_EQ(set_faults({{"socket", {{"silent", true}}}}).status, 200);
  socket->send({{"type", "ping"}, {"ts", 0}});
  EXPECT_FALSE(socket->next(std::chrono::milliseconds(300)));
  // An empty description ends the silence, and the same socket is then expected to answer a new
  // ping.
  ASSERT_EQ(set_faults(Json::object()).status, 200);
  socket->send({{"type", "ping"}, {"ts", 0}});
  EXPECT_EQ(socket->expect("pong")["type"], "pong");
}

TEST_F(FaultTest, ASecondChallengeLeavesTheFirstNonceValid) {
  const TestAccount first = registered_account();
  const TestAccount second = registered_account();
  ASSERT_EQ(set_faults({{"socket", {{"second_challenges", 1}}}}).status, 200);
  auto socket = new_socket();
  const std::string nonce = socket->expect("challenge")["nonce"];
  socket->send({{"type", "auth"}, {"subs", {first.ws_auth(nonce, unix_now())}}});
  socket->expect("ready");
  // expect("ready") drops any other frame on its way, so this step also requires the second
  // challenge to come after "ready".
  EXPECT_NE(socket->expect("challenge")["nonce"], nonce);
  // The second account signs the first nonce, although a newer one has been sent meanwhile.
  Json add = second.ws_auth(nonce, unix_now());
  add["type"] = "sub_add";
  socket->send(add);
  // The answer lists just the subscription that was added, not the first account again.
  EXPECT_EQ(socket->expect("ready")["subs"], Json::array({{{"sid", second.sid()}}}));
}

TEST_F(FaultTest, DuplicatedAndReversedInboxItems) {
  const TestAccount account = registered_account();
  const std::vector<std::string> posted = post_envelopes(account.sid(), 3);
  // Armed before the login, since the stored messages are sent once the account has logged in.
  ASSERT_EQ(set_faults({{"socket", {{"duplicate_msgs", true}, {"reverse_msgs", true}}}}).status, 200);
  auto socket = logged_in({&account});
  std::vector<std::string> got;
  for (int i = 0; i < 6; ++i) got.push_back(socket->expect("msg")["id"]);
  // Three messages sent twice make six. The order is reversed by message, and the two copies of
  // each stay together.
  EXPECT_EQ(got,
            (std::vector<std::string>{posted[2], posted[2], posted[1], posted[1], posted[0], posted[0]}));
}

TEST_F(FaultTest, GroupItemsWithGapsAndReordering) {
  const TestGroup group;
  ASSERT_EQ(create_group(group).status, 200);
  for (int i = 0; i < 4; ++i) {
    const Json body = {{"id", new_uuid()}, {"epoch", 0}, {"kind", "app"}, {"data", "AA"}};
    ASSERT_EQ(post_group(group, group.token(), body).status, 200);
  }
  // The four posts are numbered 1 to 4. Leaving out 2 and reversing the rest gives 4, 3, 1, hence
  // three reads below.
  ASSERT_EQ(set_faults({{"socket", {{"reverse_group", true}, {"skip_group_seqs", {2}}}}}).status, 200);
  auto socket = group_socket(group, group.token(), 0);
  socket->expect("group_ready");
  std::vector<int> seqs;
  for (int i = 0; i < 3; ++i) seqs.push_back(socket->expect("group_msg")["seq"]);
  EXPECT_EQ(seqs, (std::vector<int>{4, 3, 1}));
}

TEST_F(FaultTest, ClockSkewShowsInServerTimesAndInTheSignatureWindow) {
  const TestAccount account = registered_account();
  ASSERT_EQ(set_faults({{"clock_skew", 3600}}).status, 200);
  auto socket = new_socket();
  // The server's time is expected an hour ahead of the test's; the 5 seconds allow for the time
  // that passes between the two readings.
  EXPECT_NEAR(socket->expect("challenge")["server_ts"].get<double>(), static_cast<double>(unix_now() + 3600),
              5);
  socket->send({{"type", "ping"}, {"ts", 0}});
  EXPECT_NEAR(socket->expect("pong")["server_ts"].get<double>(), static_cast<double>(unix_now() + 3600), 5);
  const std::string body = R"({"text":"a","target":"en"})";
  // Signed with the test's own time, the request lies an hour behind the relay's shifted clock and
  // is refused. The same body signed an hour ahead passes, so the window follows the shifted
  // clock.
  EXPECT_EQ(signed_request(account, "POST", "/v1/translate", body).error_code(), "stale_timestamp");
  EXPECT_EQ(signed_request(account, "POST", "/v1/translate", body, unix_now() + 3600).status, 200);
}

TEST_F(FaultTest, RefusedLoginsAndAConnectionLevelRateLimit) {
  const TestAccount account = registered_account();
  ASSERT_EQ(set_faults({{"socket",
                         {{"sub_failure_code", "rate_limited"},
                          {"sub_failures", 1},
                          {"connection_error", "rate_limited"}}}})
                .status,
            200);
  Json ready;
  auto socket = new_socket();
  const std::string nonce = socket->expect("challenge")["nonce"];
  // next() rather than expect(), so the error must be the very first frame after the challenge.
  const Json error = socket->next().value();
  EXPECT_EQ(error,
            Json({{"type", "error"}, {"code", "rate_limited"}, {"message", "refused by fault injection"}}));
  // The connection error has not closed the socket: the login is still answered, with the refusal
  // listed under "failed".
  socket->send({{"type", "auth"}, {"subs", {account.ws_auth(nonce, unix_now())}}});
  EXPECT_EQ(socket->expect("ready")["failed"],
            Json::array({{{"sid", account.sid()}, {"code", "rate_limited"}}}));
  // sub_failures was 1 and the refusal above used it up, so the same account gets in with the same
  // nonce.
  Json add = account.ws_auth(nonce, unix_now());
  add["type"] = "sub_add";
  socket->send(add);
  EXPECT_EQ(socket->expect("ready")["subs"], Json::array({{{"sid", account.sid()}}}));
}

TEST_F(FaultTest, BadFaultDescriptionsAreRefused) {
  EXPECT_EQ(set_faults({{"http", {{{"action", "explode"}}}}}).status, 400);
  // WebSocket close codes start at 1000, so 12 cannot be sent as one.
  EXPECT_EQ(set_faults({{"socket", {{"close_codes", {12}}}}}).status, 400);
  EXPECT_EQ(http_->request("DELETE", "/test/faults").status, 200);
}

}  // namespace
}  // namespace velaro::relay_client
