#include "api/messaging/signing.h"

#include "account/signatures.h"
#include "account/signed_text.h"
#include "base/secret_bytes.h"

namespace velaro::api {

Bytes key_id_of(Bytes key) { return account::key_id(key); }

Bytes sign_invite(Bytes seed, std::string sid, std::string username, std::int64_t expires, std::string token) {
  WipeOnExit wipe(seed);
  return account::ed25519_sign(seed, account::invite_text(sid, username, expires, token));
}

void verify_invite(Bytes public_key, std::string sid, std::string username, std::int64_t expires,
                   std::string token, Bytes signature) {
  account::ed25519_verify(public_key, "二维码签名", account::invite_text(sid, username, expires, token), signature);
}

Bytes sign_request(Bytes seed, std::string method, std::string path, std::int64_t time, Bytes body) {
  WipeOnExit wipe(seed);
  return account::ed25519_sign(seed, account::request_text(method, path, time, body));
}

Bytes sign_ws_auth(Bytes seed, std::string sid, std::string nonce, std::int64_t time) {
  WipeOnExit wipe(seed);
  return account::ed25519_sign(seed, account::ws_auth_text(sid, nonce, time));
}

}  // namespace velaro::api
