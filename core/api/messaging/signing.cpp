/*
 * Signs and checks by composing a text from the argument fields and running Ed25519 over it, with
 * dk_seed for signing and dk_pub for checking.
 */
#include "api/messaging/signing.h"

#include "account/signatures.h"
#include "account/signed_text.h"
#include "base/secret_bytes.h"

namespace velaro::api {

Bytes key_id_of(Bytes key) { return account::key_id(key); }

Bytes sign_invite(SignInviteArgs args) {
  return account::ed25519_sign(args.dk_seed,
                               account::invite_text(args.sid, args.uid, args.expires, args.code));
}

void verify_invite(VerifyInviteArgs args) {
  // The text must come from the same invite_text call as in sign_invite, or genuine signatures
  // would be refused.
  account::ed25519_verify(args.dk_pub, "二维码签名",
                          account::invite_text(args.sid, args.uid, args.expires, args.code), args.sig);
}

Bytes sign_request(SignRequestArgs args) {
  return account::ed25519_sign(args.dk_seed,
                               account::request_text(args.method, args.path, args.ts, args.body));
}

Bytes sign_ws_auth(SignWsAuthArgs args) {
  return account::ed25519_sign(args.dk_seed, account::ws_auth_text(args.sid, args.nonce, args.ts));
}

}  // namespace velaro::api
