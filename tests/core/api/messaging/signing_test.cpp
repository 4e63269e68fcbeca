/*
 * Signs invites, requests and WebSocket logins with one fixed seed, then verifies each signature
 * against the matching public key. For invites and logins the signed text is spelled out as a
 * literal, so a change to its prefix, field order or newline separators fails here even if signer
 * and verifier change together.
 */
#include "api/messaging/signing.h"

#include <gtest/gtest.h>

#include "account/signed_text.h"
#include "base/error.h"
#include "crypto/ed25519.h"

namespace velaro::api {
namespace VELARO_FILE_SCOPE {

const Bytes kSeed(32, 3);

TEST(Invite, SignedAndCheckedOverTheInviteText) {
  const Bytes pub = crypto::ed25519_public_from_seed(kSeed);
  const Bytes sig = sign_invite({.dk_seed = SecretBytes::copy_of(kSeed),
                                 .sid = "SID",
                                 .uid = "alice",
                                 .expires = 1800000000,
                                 .code = "3xYz"});
  EXPECT_TRUE(crypto::ed25519_verify_strict(pub, as_bytes("im/invite\nSID\nalice\n1800000000\n3xYz"), sig));
  EXPECT_NO_THROW(verify_invite(
      {.dk_pub = pub, .sid = "SID", .uid = "alice", .expires = 1800000000, .code = "3xYz", .sig = sig}));
  // Caught by hand because the message is checked too. The expiry is one second later than the
  // signed one.
  try {
    verify_invite(
        {.dk_pub = pub, .sid = "SID", .uid = "alice", .expires = 1800000001, .code = "3xYz", .sig = sig});
    FAIL() << "a changed expiry must not verify";
  } catch (const Error& e) {
    EXPECT_EQ(e.message(), "二维码签名：签名校验失败");
  }
}

TEST(Request, SignsTheDigestOfTheBody) {
  const Bytes pub = crypto::ed25519_public_from_seed(kSeed);
  const Bytes body = to_bytes(as_bytes(R"({"fcmToken":"t"})"));
  const Bytes sig = sign_request({.dk_seed = SecretBytes::copy_of(kSeed),
                                  .method = "DELETE",
                                  .path = "/v1/SID/push",
                                  .ts = 1700000000,
                                  .body = body});
  // The expected text comes from request_text, so this ties the signer to that function, not to a
  // literal layout.
  EXPECT_TRUE(crypto::ed25519_verify_strict(
      pub, as_bytes(account::request_text("DELETE", "/v1/SID/push", 1700000000, body)), sig));
  // An Ed25519 seed is 32 bytes, so 16 must be refused.
  EXPECT_THROW(
      sign_request({.dk_seed = SecretBytes::copy_of(Bytes(16, 0)), .method = "GET", .path = "/", .ts = 0}),
      Error);
}

TEST(WsAuth, SignsSidNonceAndTime) {
  const Bytes pub = crypto::ed25519_public_from_seed(kSeed);
  const Bytes sig =
      sign_ws_auth({.dk_seed = SecretBytes::copy_of(kSeed), .sid = "SID", .nonce = "n0nce", .ts = -3});
  // A negative time keeps its sign in the text; an unsigned conversion would sign a huge number
  // instead.
  EXPECT_TRUE(crypto::ed25519_verify_strict(pub, as_bytes("im/ws-auth\nSID\nn0nce\n-3"), sig));
}

// Even an empty key gives an id of full length.
TEST(KeyIdOf, SixteenBytesForAnyKey) { EXPECT_EQ(key_id_of({}).size(), 16u); }

}  // namespace
}  // namespace velaro::api
