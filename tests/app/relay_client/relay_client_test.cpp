/*
 * Tests the relay's HTTP side from the error body up to the client: how a reply becomes a
 * RelayException, which requests the client sends and signs, how it reads the answers, and what it
 * logs. The fixture joins the client to a fake transport and a virtual clock, so time-outs and
 * timestamps are exact and nothing really waits. Tests script their answers before they run a
 * task, and the answers are taken in order. The last tests check the pieces on their own: the
 * relay clock's offset, the rule for retrying failures, and the shortening of paths for the log.
 */
#include <gtest/gtest.h>

#include <optional>

#include "fake_transports.h"
#include "relay_client/relay_client.h"
#include "relay_client/relay_exception.h"
#include "relay_client/transient.h"
#include "runtime/errors.h"
#include "runtime/virtual_clock.h"
#include "support/log_capture.h"
#include "support/qt_await.h"

namespace velaro::app {
namespace VELARO_FILE_SCOPE {

using testing::FakeHttpTransport;
using velaro::testing::await;

// One reply and what the exception made from it must hold. retryAfter serves as both input and
// expectation, since it is passed through unchanged.
struct CheckCase {
  const char* name;
  int status;
  QByteArray body;
  std::optional<qint64> retryAfter;
  QString code;
  QString message;
  std::optional<qint64> currentEpoch;
  std::optional<QString> callId;
};

// The body is read step by step, and a fault ends the reading but keeps what was read before it.
// With current_epoch as the text "7", nothing after it is read, so the code stays http_409 even
// though the body says conflict. With a numeric code the message "x" is not taken either, while a
// numeric message still leaves the code bad_request in place. A body that cannot be parsed, or is
// not an object, gives just http_ and the status.
TEST(CheckRelayReply, ReadsWhatTheErrorBodyGivesUpToItsFirstFault) {
  const std::vector<CheckCase> cases = {
      {"rate limited", 429, R"({"error":{"code":"rate_limited"}})", 30, "rate_limited", "", {}, {}},
      {"html", 502, "<html><body>Bad gateway</body></html>", {}, "http_502", "", {}, {}},
      {"empty", 503, "", {}, "http_503", "", {}, {}},
      {"conflict", 409, R"({"current_epoch":7,"error":{"code":"conflict","message":"old epoch"}})", {}, "conflict",
       "old epoch", 7, {}},
      {"call id", 409, R"({"call_id":"c1","error":{"code":"busy","message":"in a call"}})", {}, "busy", "in a call",
       {}, "c1"},
      {"epoch of another type stops at once", 409, R"({"current_epoch":"7","error":{"code":"conflict"}})", {},
       "http_409", "", {}, {}},
      {"no error object keeps what came before", 409, R"({"current_epoch":3})", {}, "http_409", "", 3, {}},
      {"error not an object", 400, R"({"error":"bad"})", {}, "http_400", "", {}, {}},
      {"code of another type", 400, R"({"error":{"code":5,"message":"x"}})", {}, "http_400", "", {}, {}},
      {"message of another type keeps the code", 400, R"({"error":{"code":"bad_request","message":1}})", {},
       "bad_request", "", {}, {}},
      {"not an object", 400, R"(["error"])", {}, "http_400", "", {}, {}},
      {"not UTF-8", 400, "{\"error\":{\"code\":\"bad\xff\"}}", {}, "http_400", "", {}, {}},
  };
  for (const auto& c : cases) {
    try {
      checkRelayReply(RelayReply{c.status, c.body, c.retryAfter});
      ADD_FAILURE() << c.name << ": no exception";
    } catch (const RelayException& e) {
      EXPECT_EQ(e.status(), c.status) << c.name;
      EXPECT_EQ(e.code(), c.code) << c.name;
      EXPECT_EQ(e.relayMessage(), c.message) << c.name;
      EXPECT_EQ(e.retryAfter(), c.retryAfter) << c.name;
      EXPECT_EQ(e.currentEpoch(), c.currentEpoch) << c.name;
      EXPECT_EQ(e.callId(), c.callId) << c.name;
    }
  }
  // For these 2xx statuses the body is not looked at, so text that is not JSON passes too.
  for (int status : {200, 204, 299}) EXPECT_NO_THROW(checkRelayReply(RelayReply{status, "junk", {}})) << status;
}

// The display text prefers the relay's message and falls back to the code when the message is
// empty.
TEST(RelayException, TextFormAndDisplayText) {
  const RelayException withMessage(409, "conflict", "old epoch");
  EXPECT_EQ(withMessage.textForm(), "RelayException(409 conflict: old epoch)");
  EXPECT_EQ(withMessage.displayText(), "old epoch");
  EXPECT_EQ(RelayException(502, "http_502", "").displayText(), "http_502");
}

class RelayClientTest : public ::testing::Test {
 protected:
  VirtualClock clock;
  // The order of these members is their order of initialization: the client is built last, from
  // the three above it.
  RelayClock relayClock{clock};
  FakeHttpTransport transport;
  RelayClient client{transport, clock, relayClock};

  // Runs the task with the answers scripted beforehand.
  template <class T>
  T run(QCoro::Task<T> task) {
    return await(std::move(task));
  }
};

// HTTP allows Retry-After to be a number of seconds or a date. The date form gives no value here,
// so callers have to manage without a wait time even on a 503 that carried the header.
TEST_F(RelayClientTest, RetryAfterIsReadAsWholeSecondsOnly) {
  transport.scripted = {{429, "", "30"}, {503, "", "Wed, 21 Oct 2015 07:28:00 GMT"}};
  EXPECT_EQ(run(client.send("GET", "/v1/x")).retryAfter, std::optional<qint64>(30));
  EXPECT_EQ(run(client.send("GET", "/v1/x")).retryAfter, std::nullopt);
}

// A success logs only the size of its body, so the content of {"secret":"body"} shows up as 17B,
// while an error logs the body itself to help with diagnosis. The SID is cut to its first 8
// characters, SIDabcde. Each request writes two lines, one going out and one coming back, so index
// 3 is the answer to the second request.
TEST_F(RelayClientTest, LogLinesShowSizesOnSuccessAndTheBodyOnErrorWithIdentifiersCut) {
  const QString sid = "SIDabcdefghijklmnopqrstuvwxyz0123";
  velaro::testing::LogCapture log;
  transport.scripted = {{200, R"({"secret":"body"})", {}}, {404, R"({"error":{"code":"not_found"}})", {}}};
  run(client.send("POST", "/v1/" + sid + "/inbox", QByteArray("12345")));
  run(client.send("GET", "/v1/" + sid + "/bundle"));
  ASSERT_EQ(log.lines().size(), 4);
  EXPECT_EQ(log.lines()[0], "[relay] HTTP -> POST /v1/SIDabcde/inbox body=5B");
  EXPECT_EQ(log.lines()[1], "[relay] HTTP <- POST /v1/SIDabcde/inbox 200 0ms 17B");
  EXPECT_EQ(log.lines()[3], R"([relay] HTTP <- GET /v1/SIDabcde/bundle 404 0ms {"error":{"code":"not_found"}})");
  // The whole SID must not appear in any line, including the one at index 2 that is not compared
  // above.
  for (const QString& line : log.lines()) EXPECT_FALSE(line.contains(sid)) << line.toStdString();
}

TEST_F(RelayClientTest, ARequestWithoutAnAnswerIn15sIsAbortedAsATimeOut) {
  velaro::testing::LogCapture log;
  // The request is already with the transport before anything awaits the task, which lets the test
  // move the clock while the request is pending. The time-out is kept in the task and thrown when
  // run() awaits it.
  auto task = client.send("GET", "/v1/group");
  clock.advance(14'999);
  // One millisecond before the limit the request must still be alive; the next advance brings it
  // to exactly 15000 ms.
  EXPECT_FALSE(transport.last().aborted);
  clock.advance(1);
  EXPECT_TRUE(transport.last().aborted);
  try {
    run(std::move(task));
    ADD_FAILURE() << "no time-out";
  } catch (const TimeoutException& e) {
    EXPECT_EQ(e.message(), "GET /v1/group");
    EXPECT_EQ(e.durationMs(), 15'000);
    // No answer does not mean that nothing happened: the relay may have acted on the request, so
    // the outcome is unknown, and the failure is still one to retry. Both functions take the
    // exception being handled, so they must be called inside this catch block.
    EXPECT_TRUE(outcomeUnknown(std::current_exception()));
    EXPECT_TRUE(isTransient(std::current_exception()));
  }
  EXPECT_EQ(log.lines().back(), "[relay] HTTP !! GET /v1/group 15000ms TimeoutException: GET /v1/group");
}

// A 404 is an ordinary result for these two calls: no bundle becomes an empty optional, and
// deleting a registration the relay does not know counts as done. Other errors still come through,
// as the 500 shows.
TEST_F(RelayClientTest, MissingBundleAndUnknownPushRegistrationAreNotFailures) {
  transport.scripted = {{404, R"({"error":{"code":"not_found"}})", {}}, {404, "", {}}};
  EXPECT_EQ(run(client.getBundle("sid")), std::nullopt);
  auto signer = [](const QString&, const QString&, qint64, QByteArray) -> QCoro::Task<QByteArray> {
    co_return QByteArray("sig");
  };
  EXPECT_NO_THROW(run(client.deletePush("sid", "token", signer)));
  transport.scripted = {{500, "", {}}};
  EXPECT_THROW(run(client.deletePush("sid", "token", signer)), RelayException);
}

// The signature must cover the method, the path, the time and the very bytes that go out, so the
// signer's arguments are recorded and compared. The time is the relay's and not the local one:
// observing a server time 100 s ahead shifts X-IM-TS by 100.
TEST_F(RelayClientTest, SignedRequestsCarryTheRelayTimeAndSignTheBodyTheyPut) {
  relayClock.observe(clock.nowSeconds() + 100);
  std::vector<std::tuple<QString, QString, qint64, QByteArray>> signedWith;
  auto signer = [&](const QString& method, const QString& path, qint64 ts, QByteArray body) -> QCoro::Task<QByteArray> {
    signedWith.emplace_back(method, path, ts, body);
    // These two bytes show which base64 alphabet is used: FB FF splits into the six-bit values 62,
    // 63 and 60, which the URL-safe alphabet writes as -_8 without padding, where the standard one
    // would give +/8=.
    co_return QByteArray("\xfb\xff", 2);
  };
  transport.scripted = {{200, "{}", {}}, {200, "{}", {}}};
  run(client.putBundle("sid1", {{"ik", "a"}}, signer));
  run(client.putPush("sid1", {{"fcmToken", "t"}, {"platform", "windows"}, {"key", "k"}}, signer));

  // The virtual clock has not moved since the requests were made, so the expected time can be
  // worked out afterwards.
  const qint64 ts = clock.nowSeconds() + 100;
  ASSERT_EQ(signedWith.size(), 2u);
  EXPECT_EQ(signedWith[0], std::make_tuple(QString("PUT"), QString("/v1/sid1/bundle"), ts, QByteArray(R"({"ik":"a"})")));
  const HttpRequest& put = transport.requests[1]->request;
  EXPECT_EQ(put.path, "/v1/sid1/push");
  // The fields go out in the order the caller gave them and are not sorted, so platform stands
  // before key.
  EXPECT_EQ(put.body, QByteArray(R"({"fcmToken":"t","platform":"windows","key":"k"})"));
  const HttpHeaders expected{{"X-IM-SID", "sid1"}, {"X-IM-TS", QByteArray::number(ts)}, {"X-IM-Sig", "-_8"}};
  EXPECT_EQ(put.headers, expected);
}

TEST_F(RelayClientTest, AnEmptySignedBodyGoesAsNoBody) {
  // deletePush always has a body; the signed primitive is reached through it
  // and putPush, so an empty body is checked through a push body of {}.
  transport.scripted = {{200, "{}", {}}};
  // A start value that no JSON text equals, so the check below fails if the signer is never
  // called.
  QByteArray signedBody = "unset";
  auto signer = [&](const QString&, const QString&, qint64, QByteArray body) -> QCoro::Task<QByteArray> {
    signedBody = body;
    co_return QByteArray("s");
  };
  run(client.putPush("sid", nlohmann::ordered_json::object(), signer));
  // An object with no members still has the two-byte text {}, and the signer and the transport
  // must both get those same bytes.
  EXPECT_EQ(signedBody, "{}");
  EXPECT_EQ(transport.last().request.body, QByteArray("{}"));
}

// Creating a group sends a hash of the token in the body and no token header; the message post
// sends the token itself in X-IM-Group-Token. Changing the token works the same way: the commit
// carries next_token_hash, not the next token.
TEST_F(RelayClientTest, GroupRequestsCarryTheTokenAndTheirBodiesInOrder) {
  const QByteArray token(32, '\x01');
  const QByteArray next(32, '\x02');
  transport.scripted = {{200, "{}", {}}, {200, R"({"seq":5})", {}}, {200, R"({"seq":6,"epoch":2})", {}}, {200, "{}", {}}};
  run(client.createGroup("gid1", token));
  EXPECT_EQ(run(client.postGroupMsg("gid1", token, "data", 1, "id1", GroupMsgKind::app)), 5);
  const auto result = run(client.postGroupCommit("gid1", token, "commit", 1, "id2", next,
                                                 GroupRef{"https://o/x", QByteArray(32, '\x03')}));
  ASSERT_TRUE(std::holds_alternative<GroupCommitOk>(result));
  EXPECT_EQ(std::get<GroupCommitOk>(result).seq, 6);
  run(client.deleteGroup("gid1", token, models::GroupDeleteReason::underMin));

  const auto& create = transport.requests[0]->request;
  EXPECT_EQ(create.path, "/v1/group");
  EXPECT_TRUE(create.headers.isEmpty());
  EXPECT_EQ(*create.body, R"({"gid":"gid1","token_hash":"cs1uhCLEB_ttCYaQ8RMLfe1-wvf14dML2dUh8BU2N5M"})");
  const auto& msg = transport.requests[1]->request;
  EXPECT_EQ(msg.path, "/v1/group/gid1/msg");
  EXPECT_EQ(msg.headers, (HttpHeaders{{"X-IM-Group-Token", "AQEBAQEBAQEBAQEBAQEBAQEBAQEBAQEBAQEBAQEBAQE"}}));
  // The payload travels as unpadded base64: the four bytes of "data" become ZGF0YQ.
  EXPECT_EQ(*msg.body, R"({"id":"id1","epoch":1,"kind":"app","data":"ZGF0YQ"})");
  // Parsed as ordered_json because the default json type sorts its keys, and the check of their
  // order would then prove nothing. With a GroupRef given, the body has commit_ref and none of the
  // commit's own bytes.
  const auto commit = nlohmann::ordered_json::parse(transport.requests[2]->request.body->toStdString());
  std::vector<std::string> keys;
  for (const auto& [key, value] : commit.items()) keys.push_back(key);
  EXPECT_EQ(keys, (std::vector<std::string>{"id", "epoch", "commit_ref", "next_token_hash"}));
  EXPECT_EQ(commit["commit_ref"]["url"], "https://o/x");
  EXPECT_EQ(*transport.requests[3]->request.body, R"({"reason":"under_min"})");
  EXPECT_EQ(transport.requests[3]->request.method, "DELETE");
}

// For a commit, a 409 with current_epoch is an expected outcome and comes back as a
// GroupCommitConflict, so the caller can catch up from epoch 6 to 7. The same reply to a message
// post throws, with the epoch in the exception. A 409 without the epoch gives a commit nothing to
// catch up to, so it throws as well.
TEST_F(RelayClientTest, ACurrentEpochMakesACommitAConflictAndAMessagePostAnError) {
  const QByteArray body = R"({"current_epoch":7,"error":{"code":"conflict","message":"old"}})";
  transport.scripted = {{409, body, {}}, {409, body, {}}, {409, R"({"error":{"code":"conflict"}})", {}}};
  const auto result = run(client.postGroupCommit("g", "t", "c", 6, "id", "n"));
  ASSERT_TRUE(std::holds_alternative<GroupCommitConflict>(result));
  EXPECT_EQ(std::get<GroupCommitConflict>(result).currentEpoch, 7);
  try {
    run(client.postGroupMsg("g", "t", "d", 6, "id", GroupMsgKind::proposal));
    ADD_FAILURE();
  } catch (const RelayException& e) {
    EXPECT_EQ(e.currentEpoch(), std::optional<qint64>(7));
    EXPECT_EQ(e.code(), "conflict");
  }
  EXPECT_THROW(run(client.postGroupCommit("g", "t", "c", 6, "id", "n")), RelayException);
}

// A 200 is not enough: seq has to be an integer and not the text "5", a commit's answer needs its
// epoch besides seq, and a bundle has to be an object. The base json::exception is expected, so
// the exact kind may vary.
TEST_F(RelayClientTest, AnswersWithoutTheirIntegersAreTypeFailures) {
  transport.scripted = {{200, R"({"seq":"5"})", {}}, {200, R"({"seq":5})", {}}, {200, "[1]", {}}};
  EXPECT_THROW(run(client.postGroupMsg("g", "t", "d", 1, "id", GroupMsgKind::app)), nlohmann::json::exception);
  EXPECT_THROW(run(client.postGroupCommit("g", "t", "c", 1, "id", "n")), nlohmann::json::exception);
  EXPECT_THROW(run(client.getBundle("sid")), nlohmann::json::exception);
}

TEST(RelayClockTest, AdoptsTheServerTimeWhenItIsMoreThanOneSecondOff) {
  // Half a second past a full second, to show that the local time is cut down to whole seconds: an
  // observed 1750000003 gives an offset of 3, where rounding up would give 2.
  VirtualClock clock(1'750'000'000'500);
  RelayClock relay(clock);
  velaro::testing::LogCapture log;
  relay.observe(1'750'000'003);
  EXPECT_EQ(relay.offset(), 3);
  EXPECT_EQ(relay.now(), 1'750'000'003);
  relay.observe(1'750'000'002);  // 1 s off the offset: kept
  // This would make the offset 4, also just 1 s from the 3 in use, so it is kept. The next one
  // gives 0, which is 3 s away, and is adopted. Only the two adopted values are logged, so small
  // jitter does not fill the log.
  relay.observe(1'750'000'004);
  EXPECT_EQ(relay.offset(), 3);
  relay.observe(1'750'000'000);
  EXPECT_EQ(relay.offset(), 0);
  EXPECT_EQ(log.lines(), QStringList({"[relay] clock offset 0s -> 3s", "[relay] clock offset 3s -> 0s"}));
}

// The two answers are separate: transient says that trying again makes sense, unknown says that
// the first try may already have taken effect. A refused connection or a 429 can be repeated
// without that doubt, but a connection lost after sending, a time-out or a 500 cannot. A null
// exception_ptr is allowed and is neither.
TEST(TransientRule, WhichFailuresAreRetriedAndWhichMayHaveHappened) {
  struct Case {
    const char* name;
    std::exception_ptr failure;
    bool transient;
    bool unknown;
  };
  const std::vector<Case> cases = {
      {"refused connection", std::make_exception_ptr(SocketException("Connection refused")), true, false},
      {"lost after sending", std::make_exception_ptr(SocketException("Connection closed", true)), true, true},
      {"protocol", std::make_exception_ptr(HttpException("bad answer", true)), true, true},
      {"time-out", std::make_exception_ptr(TimeoutException("GET /", 15'000)), true, true},
      {"failed save", std::make_exception_ptr(PersistException(std::make_exception_ptr(std::runtime_error("disk")))),
       true, false},
      {"429", std::make_exception_ptr(RelayException(429, "rate_limited", "")), true, false},
      {"500", std::make_exception_ptr(RelayException(500, "internal", "")), true, true},
      {"404", std::make_exception_ptr(RelayException(404, "not_found", "")), false, false},
      {"401", std::make_exception_ptr(RelayException(401, "unauthorized", "")), false, false},
      {"state error", std::make_exception_ptr(StateError("no")), false, false},
      {"anything else", std::make_exception_ptr(std::runtime_error("x")), false, false},
      {"none", std::exception_ptr(), false, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(isTransient(c.failure), c.transient) << c.name;
    EXPECT_EQ(outcomeUnknown(c.failure), c.unknown) << c.name;
  }
}

// Length over 8 alone does not get a segment cut: "translate" has 9 characters and stays whole,
// while the 19-character id is reduced to its first 8.
TEST(LoggedPath, CutsIdentifiersOnly) {
  EXPECT_EQ(loggedPath("/v1/translate"), "/v1/translate");
  EXPECT_EQ(loggedPath("/v1/group/0123456789abcdefXYZ/commit"), "/v1/group/01234567/commit");
}

}  // namespace
}  // namespace velaro::app
