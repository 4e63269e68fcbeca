/*
 * Covers publishing and reading an account's key bundle: uploads go through a signed PUT, reads
 * need no signature. The relay separates malformed bundles, bundles whose inner checks fail, and
 * well-formed ones that are older than what it holds, and the tests tell these apart by status,
 * error code and message. TestAccount holds the current keys, so changing a key on it changes both
 * the bundle and the signature of later requests.
 */
#include <gtest/gtest.h>

#include "encoding/base64url.h"
#include "relay_fixture.h"

namespace velaro::relay_client {
namespace VELARO_FILE_SCOPE {

using BundleTest = RelayTest;

TEST_F(BundleTest, AMissingBundleIs404AndAnUploadedOneReadsBack) {
  // The account exists only locally until its bundle is put, which is what makes the first read a
  // 404.
  const TestAccount account(unix_now() - 10);
  const std::string path = "/v1/" + account.sid() + "/bundle";
  EXPECT_EQ(http_->request("GET", path).status, 404);
  ASSERT_EQ(put_bundle(account).status, 200);
  const HttpReply reply = http_->request("GET", path);
  ASSERT_EQ(reply.status, 200);
  EXPECT_EQ(reply.json(), account.bundle());
}

TEST_F(BundleTest, InvalidBundlesAreRefusedWithTheFailedCheck) {
  const TestAccount account(unix_now() - 10);
  const TestAccount other(unix_now() - 10);
  const std::string path = "/v1/" + account.sid() + "/bundle";
  struct Case {
    const char* name;
    std::function<void(Json&)> change;
    std::string message;
  };
  // Every change leaves the fields well formed, so the bundle gets past the shape checks and fails
  // at a particular inner check. The expected message pins down which one.
  const std::vector<Case> cases = {
      {"identity key of another SID", [&](Json& b) { b["ik"] = other.bundle()["ik"]; }, "IK 与 SID 不匹配"},
      {"certificate of another identity",
       [&](Json& b) { b["dk_cert"]["sig"] = other.bundle()["dk_cert"]["sig"]; }, "DK 证书：签名校验失败"},
      {"certificate date changed", [&](Json& b) { b["dk_cert"]["created"] = b["dk_cert"]["created"].get<int>() + 1; },
       "DK 证书：签名校验失败"},
      {"EK expiry changed", [&](Json& b) { b["ek"]["expires"] = b["ek"]["expires"].get<std::int64_t>() + 1; },
       "EK：签名校验失败"},
  };
  for (const auto& c : cases) {
    // A fresh copy per case keeps the changes from piling up. The request is signed over the
    // altered body, so the refusal concerns the bundle and not the request signature.
    Json bundle = account.bundle();
    c.change(bundle);
    const HttpReply reply = signed_request(account, "PUT", path, bundle.dump());
    EXPECT_EQ(reply.status, 400) << c.name;
    EXPECT_EQ(reply.error_code(), "bad_bundle") << c.name;
    EXPECT_EQ(reply.json()["error"]["message"], c.message) << c.name;
  }
}

TEST_F(BundleTest, ShapeErrorsAreBadRequests) {
  const TestAccount account(unix_now() - 10);
  const std::string path = "/v1/" + account.sid() + "/bundle";
  // Here a field is missing, has the wrong type or has the wrong length. The answer is
  // bad_request, unlike the bad_bundle given for well-formed fields that do not verify.
  const std::vector<std::function<void(Json&)>> changes = {
      [](Json& b) { b.erase("ek"); },
      [](Json& b) { b["ik"] = "short"; },
      [](Json& b) { b["dk_cert"]["created"] = "1000"; },
      [](Json& b) { b["ek"]["sig"] = base64url_encode(Bytes(63, 1)); },
  };
  for (std::size_t i = 0; i < changes.size(); ++i) {
    Json bundle = account.bundle();
    changes[i](bundle);
    const HttpReply reply = signed_request(account, "PUT", path, bundle.dump());
    EXPECT_EQ(reply.status, 400) << i;
    EXPECT_EQ(reply.error_code(), "bad_request") << i;
  }
}

TEST_F(BundleTest, AnExpiredEkIsRefused) {
  // The keys are dated 31 days back, so the EK's life is already over when the bundle is first
  // uploaded.
  const TestAccount account(unix_now() - 31 * 86400);
  const HttpReply reply = put_bundle(account);
  EXPECT_EQ(reply.status, 400);
  EXPECT_EQ(reply.json()["error"]["message"], "EK 已过期");
}

TEST_F(BundleTest, TheUploadMustBeSignedByTheUploadedDeviceKey) {
  TestAccount account = registered_account();
  // Copied before the key changes, since afterwards the account gives out only the new bundle.
  const Json old_bundle = account.bundle();
  account.new_device_key(unix_now());
  const std::string path = "/v1/" + account.sid() + "/bundle";
  // New bundle, signed by the new key, but naming another SID in X-IM-SID.
  const TestAccount other(unix_now());
  auto headers = account.signed_headers("PUT", path, unix_now(), account.bundle().dump());
  // This relies on signed_headers() putting X-IM-SID first in its list.
  headers[0].second = other.sid();
  EXPECT_EQ(http_->request("PUT", path, account.bundle().dump(), headers).status, 401);
  // The old bundle signed with the new key.
  EXPECT_EQ(signed_request(account, "PUT", path, old_bundle.dump()).error_code(), "bad_signature");
}

TEST_F(BundleTest, CreatedTimesMayNotGoBack) {
  // Starting 1000 seconds back keeps the later steps, up to t + 50, in the past, so none of them
  // depends on how the relay treats future dates.
  const std::int64_t t = unix_now() - 1000;
  TestAccount account(t);
  ASSERT_EQ(put_bundle(account).status, 200);

  account.new_ek(t - 1);  // an older EK
  EXPECT_EQ(put_bundle(account).status, 409);
  account.new_ek(t);  // the same created is taken
  EXPECT_EQ(put_bundle(account).status, 200);
  account.new_ek(t + 50);
  // From here the stored EK is dated t + 50 while the device certificate is still dated t, which
  // is the state the next steps are measured against.
  ASSERT_EQ(put_bundle(account).status, 200);

  // A new device key needs created above the old certificate's and at least the old EK's.
  account.new_device_key(t);
  EXPECT_EQ(put_bundle(account).error_code(), "created_went_back");
  // t + 49 is newer than the certificate but one second older than the stored EK, so it is still
  // refused; t + 50 equals the EK's date and passes.
  account.new_device_key(t + 49);
  EXPECT_EQ(put_bundle(account).status, 409);
  account.new_device_key(t + 50);
  EXPECT_EQ(put_bundle(account).status, 200);
}

TEST_F(BundleTest, AKeyChangeTellsTheSubscribedConnectionReplaced) {
  TestAccount account = registered_account();
  auto socket = logged_in({&account});
  // Uploading the unchanged bundle must not disturb the subscription; the key change after it is
  // what brings the error.
  ASSERT_EQ(put_bundle(account).status, 200);  // the same bundle: nothing changes
  account.new_ek(unix_now());
  ASSERT_EQ(put_bundle(account).status, 200);
  const Json error = socket->expect("error");
  EXPECT_EQ(error["code"], "replaced");
  EXPECT_EQ(error["sid"], account.sid());

  // The connection no longer receives the SID's items.
  ASSERT_EQ(post_envelope(account.sid(), envelope()).status, 200);
  // The absence of a message can only be shown by waiting, here for 300 ms. The envelope was
  // accepted with 200, so it was there to be delivered.
  EXPECT_FALSE(socket->wait_for([](const Json& f) { return f["type"] == "msg"; }, std::chrono::milliseconds(300)));
}

}  // namespace
}  // namespace velaro::relay_client
