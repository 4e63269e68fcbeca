/*
 * Builds an account's keys and signs with them as a client would. The signatures form a chain: the
 * identity key signs the device key, and the device key signs the EK, each together with the sid
 * derived from the identity key. Replacing a link therefore means signing the ones below it again.
 * Times come from the caller, so tests can make old or future keys.
 */
#include "test_account.h"

#include <chrono>

#include "account/signatures.h"
#include "account/signed_text.h"
#include "api/messaging/signing.h"
#include "crypto/ed25519.h"
#include "crypto/hash.h"
#include "crypto/random.h"
#include "crypto/x25519.h"
#include "encoding/base58.h"
#include "encoding/base64url.h"

namespace velaro::relay_client {
namespace {

constexpr std::int64_t kEkLifetime = 30 * 86400;

}  // namespace

std::int64_t unix_now() {
  return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch())
      .count();
}

TestAccount::TestAccount(std::int64_t created) : ik_seed_(crypto::random_secret(32)) {
  ik_pub_ = crypto::ed25519_public_from_seed(ik_seed_);
  const Bytes digest = crypto::sha512(ik_pub_);
  // The sid is the first 32 of the digest's 64 bytes in base58. It must be set before
  // new_device_key, which signs it.
  sid_ = base58_encode(ByteView(digest).first(32));
  new_device_key(created);
}

void TestAccount::new_device_key(std::int64_t created) {
  dk_seed_ = crypto::random_secret(32);
  dk_pub_ = crypto::ed25519_public_from_seed(dk_seed_);
  dk_created_ = created;
  dk_sig_ = account::ed25519_sign(ik_seed_, account::dk_cert_text(sid_, dk_pub_, dk_created_));
  // The old EK was signed by the replaced device key and would no longer verify.
  new_ek(created);
}

void TestAccount::new_ek(std::int64_t created) {
  // The private half is dropped at once; nothing here can use the EK beyond publishing it.
  ek_pub_ = crypto::x25519_generate().public_key;
  ek_created_ = created;
  ek_expires_ = created + kEkLifetime;
  ek_sig_ = account::ed25519_sign(dk_seed_, account::ek_sign_text(sid_, ek_pub_, ek_created_, ek_expires_));
}

Json TestAccount::bundle() const {
  Json out = Json::object();
  out["ik"] = base64url_encode(ik_pub_);
  out["dk_cert"] = {{"dk_pub", base64url_encode(dk_pub_)}, {"created", dk_created_}, {"sig", base64url_encode(dk_sig_)}};
  out["ek"] = {{"pub", base64url_encode(ek_pub_)},
               {"created", ek_created_},
               {"expires", ek_expires_},
               {"sig", base64url_encode(ek_sig_)}};
  return out;
}

HttpsClient::Headers TestAccount::signed_headers(const std::string& method, const std::string& path, std::int64_t ts,
                                                 const std::string& body) const {
  // The signature covers these exact values, so the request must go out with the same method, path
  // and body bytes.
  const Bytes sig = api::sign_request({.dk_seed = SecretBytes::copy_of(dk_seed_),
                                       .method = method,
                                       .path = path,
                                       .ts = ts,
                                       .body = to_bytes(as_bytes(body))});
  return {{"X-IM-SID", sid_}, {"X-IM-TS", std::to_string(ts)}, {"X-IM-Sig", base64url_encode(sig)}};
}

Json TestAccount::ws_auth(const std::string& nonce, std::int64_t ts) const {
  // The nonce is signed but not returned, so whoever checks the entry must already know it.
  const Bytes sig =
      api::sign_ws_auth({.dk_seed = SecretBytes::copy_of(dk_seed_), .sid = sid_, .nonce = nonce, .ts = ts});
  return {{"sid", sid_}, {"ts", ts}, {"sig", base64url_encode(sig)}};
}

}  // namespace velaro::relay_client
