/*
 * Checks how the relay judges the signature headers of an HTTP request. The fixture registers an
 * account, headers are made for one request, and the request sent may differ from it in a single
 * respect. Refusals are told apart by error code as well as by status, so a test fails if the
 * right status comes for the wrong reason. Times close to the limit are tried from both sides.
 */
#include <gtest/gtest.h>

#include "relay_fixture.h"

namespace velaro::relay_client {
namespace VELARO_FILE_SCOPE {

// Signed requests, using POST /v1/translate as the probe: its answer is 200
// exactly when the signature holds.
class SignatureTest : public RelayTest {
 protected:
  static constexpr const char* kPath = "/v1/translate";
  const std::string body_ = R"({"text":"hello","target":"de"})";
};

TEST_F(SignatureTest, AcceptsARequestSignedWithTheBundleDeviceKey) {
  const TestAccount account = registered_account();
  const HttpReply reply = signed_request(account, "POST", kPath, body_);
  EXPECT_EQ(reply.status, 200) << reply.body;
}

TEST_F(SignatureTest, RefusesWrongKeyStaleTimeAlteredBodyAndOtherPath) {
  const TestAccount account = registered_account();
  const TestAccount stranger(unix_now());
  const std::int64_t now = unix_now();

  // One refused request: the headers and body to send, and the error code expected with status
  // 401.
  struct Case {
    const char* name;
    HttpsClient::Headers headers;
    std::string body;
    std::string code;
  };
  HttpsClient::Headers wrong_key = stranger.signed_headers("POST", kPath, now, body_);
  // Relies on signed_headers() putting the SID header first.
  wrong_key[0].second = account.sid();  // claims the account, signed by another key
  // Delay acts differently on the two times: one that is 301 seconds old only gets older on the
  // way, while one 310 seconds ahead is 301 ahead after nine seconds and still refused.
  const std::vector<Case> cases = {
      {"wrong key", wrong_key, body_, "bad_signature"},
      {"stale time", account.signed_headers("POST", kPath, now - 301, body_), body_, "stale_timestamp"},
      // Whole seconds pass before the relay reads it: leave room under load.
      {"future time", account.signed_headers("POST", kPath, now + 310, body_), body_, "stale_timestamp"},
      {"altered body", account.signed_headers("POST", kPath, now, body_), R"({"text":"hellO","target":"de"})",
       "bad_signature"},
      {"other path", account.signed_headers("POST", "/v1/turn", now, body_), body_, "bad_signature"},
      {"other method", account.signed_headers("PUT", kPath, now, body_), body_, "bad_signature"},
      {"no headers", {}, body_, "unauthorized"},
      {"unknown SID", stranger.signed_headers("POST", kPath, now, body_), body_, "unauthorized"},
      {"malformed signature", {{"X-IM-SID", account.sid()}, {"X-IM-TS", std::to_string(now)}, {"X-IM-Sig", "!!"}},
       body_, "unauthorized"},
      {"malformed time", {{"X-IM-SID", account.sid()}, {"X-IM-TS", "12a"}, {"X-IM-Sig", "AAAA"}}, body_,
       "unauthorized"},
  };
  for (const auto& c : cases) {
    // Sent without signed_request(), which would sign exactly what it sends and so undo the
    // mismatch.
    const HttpReply reply = http_->request("POST", kPath, c.body, c.headers);
    EXPECT_EQ(reply.status, 401) << c.name;
    EXPECT_EQ(reply.error_code(), c.code) << c.name << ": " << reply.body;
  }
}

TEST_F(SignatureTest, TimesWithinTheWindowPass) {
  const TestAccount account = registered_account();
  // Ten seconds short of 300, so a past time still passes after a slow start: sent at -290 and
  // read five seconds later it is 295 old.
  for (const std::int64_t offset : {-290, 290}) {
    const HttpReply reply = signed_request(account, "POST", kPath, body_, unix_now() + offset);
    EXPECT_EQ(reply.status, 200) << offset;
  }
}

TEST_F(SignatureTest, ARepeatedSignatureHeaderIsRefused) {
  const TestAccount account = registered_account();
  auto headers = account.signed_headers("POST", kPath, unix_now(), body_);
  // Repeats the last header unchanged. Even an identical copy is expected to be refused, and as a
  // malformed request (400), not as a bad signature (401).
  headers.push_back(headers.back());
  const HttpReply reply = http_->request("POST", kPath, body_, headers);
  EXPECT_EQ(reply.status, 400);
}

}  // namespace
}  // namespace velaro::relay_client
