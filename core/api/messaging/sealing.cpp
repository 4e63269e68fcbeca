/*
 * Forwards sealing and opening to the messaging envelope code in two pairs, seal_msg with open_msg
 * and seal_static with open_static. The static pair passes a kind and one key where the other
 * passes an own and a peer key.
 */
#include "api/messaging/sealing.h"

#include "base/secret_bytes.h"
#include "messaging/envelope.h"

namespace velaro::api {

Sealed seal_msg(SealMsgArgs args) {
  return messaging::seal_msg(args.seed, args.peer_mk, args.sid, args.id, args.ts, args.plain);
}

Bytes open_msg(OpenMsgArgs args) {
  // to_bytes() turns the opened content into the plain Bytes that the API returns.
  return messaging::open_msg(args.mk_seed, args.peer_fk, args.sid, args.id, args.ts, args.key_id, args.eph,
                             args.nonce, args.ct)
      .to_bytes();
}

Sealed seal_static(SealStaticArgs args) {
  return messaging::seal_static(args.kind, args.pub, args.sid, args.id, args.ts, args.plain);
}

Bytes open_static(OpenStaticArgs args) {
  return messaging::open_static(args.kind, args.seed, args.sid, args.id, args.ts, args.key_id, args.eph,
                                args.nonce, args.ct)
      .to_bytes();
}

}  // namespace velaro::api
