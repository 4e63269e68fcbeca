#include "api/messaging/sealing.h"

#include "base/secret_bytes.h"
#include "messaging/envelope.h"

namespace velaro::api {

Sealed seal_msg(Bytes sender_private, Bytes recipient_pub, std::string sid, std::string id, std::int64_t time,
                Bytes plaintext) {
  WipeOnExit wipe(sender_private);
  return messaging::seal_msg(sender_private, recipient_pub, sid, id, time, plaintext);
}

Bytes open_msg(Bytes recipient_private, Bytes sender_pub, std::string sid, std::string id, std::int64_t time,
               Bytes key_id, Bytes eph, Bytes nonce, Bytes ct) {
  WipeOnExit wipe(recipient_private);
  return messaging::open_msg(recipient_private, sender_pub, sid, id, time, key_id, eph, nonce, ct).to_bytes();
}

Sealed seal_static(std::string kind, Bytes recipient_pub, std::string sid, std::string id, std::int64_t time,
                   Bytes plaintext) {
  return messaging::seal_static(kind, recipient_pub, sid, id, time, plaintext);
}

Bytes open_static(std::string kind, Bytes recipient_private, std::string sid, std::string id,
                  std::int64_t time, Bytes key_id, Bytes eph, Bytes nonce, Bytes ct) {
  WipeOnExit wipe(recipient_private);
  return messaging::open_static(kind, recipient_private, sid, id, time, key_id, eph, nonce, ct).to_bytes();
}

}  // namespace velaro::api
