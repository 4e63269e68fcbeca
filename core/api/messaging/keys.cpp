#include "api/messaging/keys.h"

#include "base/secret_bytes.h"
#include "messaging/device_keys.h"
#include "messaging/intro.h"
#include "messaging/keybook.h"

namespace velaro::api {

DeviceKeys new_device_keys(Bytes ik_seed, std::string sid, std::int64_t created) {
  WipeOnExit wipe(ik_seed);
  return messaging::new_device_keys(ik_seed, sid, created);
}

EkKeys new_ek(Bytes dk_seed, std::string sid, std::int64_t created) {
  WipeOnExit wipe(dk_seed);
  return messaging::new_ek(dk_seed, sid, created);
}

FkKeys new_fk(Bytes dk_seed, std::string owner_sid, std::string peer_sid, std::int64_t created) {
  WipeOnExit wipe(dk_seed);
  return messaging::new_fk(dk_seed, owner_sid, peer_sid, created);
}

Bytes encode_fk(const FkKeys& fk) { return messaging::encode_fk(fk); }

PeerFk verify_fk(Bytes fk, std::string owner_sid, Bytes owner_dk_pub, std::string peer_sid,
                 std::int64_t now) {
  return messaging::verify_fk(fk, owner_sid, owner_dk_pub, peer_sid, now);
}

PeerBundle verify_bundle(std::string sid, Bytes ik_pub, Bytes dk_pub, std::int64_t dk_created, Bytes dk_sig,
                         Bytes ek_pub, std::int64_t ek_created, std::int64_t ek_expires, Bytes ek_sig,
                         std::int64_t now) {
  return messaging::verify_bundle(sid, ik_pub, dk_pub, dk_created, dk_sig, ek_pub, ek_created, ek_expires,
                                  ek_sig, now);
}

OwnKeybook new_keybook(Bytes dk_seed, std::string owner_sid, std::string peer_sid, std::int64_t seq,
                       Bytes fk_pub, std::int64_t now) {
  WipeOnExit wipe(dk_seed);
  return messaging::new_keybook(dk_seed, owner_sid, peer_sid, seq, fk_pub, now);
}

Bytes encode_keybook_msg(std::string id, std::string sender_sid, Bytes fk_hash, std::int64_t ts,
                         Bytes keybook) {
  return messaging::encode_keybook_msg(id, sender_sid, fk_hash, ts, keybook);
}

PeerKeybook verify_keybook(Bytes keybook, std::string owner_sid, Bytes owner_dk_pub, std::string peer_sid,
                           std::int64_t now) {
  return messaging::verify_keybook(keybook, owner_sid, owner_dk_pub, peer_sid, now);
}

Bytes encode_intro(std::string kind, std::string id, std::string sender_sid, std::int64_t ts, Intro intro) {
  return messaging::encode_intro(kind, id, sender_sid, ts, intro);
}

void verify_intro(Intro intro, std::string peer_sid, std::int64_t now) {
  messaging::verify_intro(intro, peer_sid, now);
}

}  // namespace velaro::api
