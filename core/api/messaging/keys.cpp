/*
 * Adapts the key, keybook and introduction API to the messaging layer: each function unpacks its
 * arguments, calls its counterpart there and hands back what that returns. No state is kept
 * between calls, so seeds and timestamps come in with each request. The two functions that take a
 * bare seed parameter also wipe it on exit.
 */
#include "api/messaging/keys.h"

#include "base/secret_bytes.h"
#include "messaging/device_keys.h"
#include "messaging/intro.h"
#include "messaging/keybook.h"

namespace velaro::api {

DeviceKeys new_device_keys(Bytes ik_seed, std::string sid, std::int64_t created) {
  // ik_seed is a by-value parameter, so the guard clears this function's own buffer, after the
  // result is built and also when the call below throws.
  WipeOnExit wipe(ik_seed);
  return messaging::new_device_keys(ik_seed, sid, created);
}

EkKeys new_ek(Bytes dk_seed, std::string sid, std::int64_t created) {
  WipeOnExit wipe(dk_seed);
  return messaging::new_ek(dk_seed, sid, created);
}

FkKeys new_fk(NewFkArgs args) { return messaging::new_fk(args.dk_seed, args.sid, args.peer_sid, args.now); }

Bytes encode_fk(const FkKeys& fk) { return messaging::encode_fk(fk); }

PeerFk verify_fk(VerifyFkArgs args) {
  return messaging::verify_fk(args.fk, args.peer_sid, args.peer_dk, args.sid, args.now);
}

PeerBundle verify_bundle(VerifyBundleArgs args) {
  return messaging::verify_bundle(args.sid, args.ik, args.dk_pub, args.dk_created, args.dk_sig, args.ek_pub,
                                  args.ek_created, args.ek_expires, args.ek_sig, args.now);
}

OwnKeybook new_keybook(NewKeybookArgs args) {
  return messaging::new_keybook(args.dk_seed, args.sid, args.peer_sid, args.seq, args.fk_pub, args.now);
}

Bytes encode_keybook_msg(EncodeKeybookMsgArgs args) {
  // The header is unpacked here because the messaging encoder takes its fields one by one.
  const HeaderWithoutGid& header = args.header;
  return messaging::encode_keybook_msg(header.id, header.from, header.fk_hash, header.ts, args.keybook);
}

PeerKeybook verify_keybook(VerifyKeybookArgs args) {
  return messaging::verify_keybook(args.keybook, args.peer_sid, args.peer_dk, args.sid, args.now);
}

Bytes encode_intro(EncodeIntroArgs args) {
  return messaging::encode_intro(args.kind, args.id, args.from, args.ts, args.intro);
}

void verify_intro(Intro intro, std::string peer_sid, std::int64_t now) {
  // No value comes back, so a rejection can reach the caller only as an exception.
  messaging::verify_intro(intro, peer_sid, now);
}

}  // namespace velaro::api
