/*
 * Checks the relay's push registrations over HTTPS: PUT stores a token for a SID and DELETE
 * withdraws it. Tests register an account through the fixture, build the push path from its SID
 * and send bodies made by registration() or written by hand. The expected statuses separate signer
 * faults (401), body faults (400), an absent token (404) and a full SID (429).
 */
#include <gtest/gtest.h>

#include "crypto/random.h"
#include "encoding/base64url.h"
#include "relay_fixture.h"

namespace velaro::relay_client {
namespace VELARO_FILE_SCOPE {

using PushTest = RelayTest;

// Draws a new random 32-byte key at each call, so two registrations of one token differ in their
// key.
std::string registration(const std::string& token) {
  return Json({{"fcmToken", token}, {"platform", "android"}, {"key", base64url_encode(crypto::random_bytes(32))}})
      .dump();
}

TEST_F(PushTest, RegisterAndUnregister) {
  const TestAccount account = registered_account();
  const std::string path = "/v1/" + account.sid() + "/push";
  ASSERT_EQ(signed_request(account, "PUT", path, registration("token-1")).status, 200);
  ASSERT_EQ(signed_request(account, "PUT", path, registration("token-1")).status, 200);  // again: replaced
  EXPECT_EQ(signed_request(account, "DELETE", path, R"({"fcmToken":"token-1"})").status, 200);
  const HttpReply again = signed_request(account, "DELETE", path, R"({"fcmToken":"token-1"})");
  EXPECT_EQ(again.status, 404);
  EXPECT_EQ(again.error_code(), "not_found");
}

TEST_F(PushTest, BodiesAndSignersAreChecked) {
  const TestAccount account = registered_account();
  const TestAccount other = registered_account();
  const std::string path = "/v1/" + account.sid() + "/push";
  EXPECT_EQ(signed_request(other, "PUT", path, registration("t")).status, 401);  // another SID signs
  EXPECT_EQ(http_->request("PUT", path, registration("t")).status, 401);
  // In order: an empty token, no key, a key that decodes to 3 bytes where registration() sends 32,
  // and an array in place of an object.
  for (const std::string body : {R"({"fcmToken":"","platform":"android","key":"AAAA"})",
                                 R"({"fcmToken":"t","platform":"android"})",
                                 R"({"fcmToken":"t","platform":"android","key":"AAAA"})", "[]"}) {
    EXPECT_EQ(signed_request(account, "PUT", path, body).status, 400) << body;
  }
  EXPECT_EQ(signed_request(account, "PUT", path, registration(std::string(4097, 't'))).status, 400);
  EXPECT_EQ(signed_request(other, "DELETE", path, R"({"fcmToken":"t"})").status, 401);
}

TEST_F(PushTest, ARegistrationCanBeWithdrawnWithTheDeviceKeyThatMadeIt) {
  TestAccount account = registered_account();
  const std::string path = "/v1/" + account.sid() + "/push";
  ASSERT_EQ(signed_request(account, "PUT", path, registration("old-device")).status, 200);
  // Signed before new_device_key() runs. The DELETE below goes through http_ directly, because
  // signed_request() would make new headers from the account's present state.
  const auto old_headers = account.signed_headers("DELETE", path, unix_now(), R"({"fcmToken":"old-device"})");
  account.new_device_key(unix_now());
  ASSERT_EQ(put_bundle(account).status, 200);
  EXPECT_EQ(http_->request("DELETE", path, R"({"fcmToken":"old-device"})", old_headers).status, 200);
}

TEST_F(PushTest, ASidHoldsAtMostSixteenTokens) {
  const TestAccount account = registered_account();
  const std::string path = "/v1/" + account.sid() + "/push";
  for (int i = 0; i < 16; ++i) ASSERT_EQ(signed_request(account, "PUT", path, registration(std::to_string(i))).status, 200);
  EXPECT_EQ(signed_request(account, "PUT", path, registration("16")).status, 429);
  // Token "3" is among the sixteen held (0 to 15), so this replaces an entry and needs no new
  // slot.
  EXPECT_EQ(signed_request(account, "PUT", path, registration("3")).status, 200);
}

}  // namespace
}  // namespace velaro::relay_client
