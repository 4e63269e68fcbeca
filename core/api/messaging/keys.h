#pragma once

#include <cstdint>
#include <string>

#include "base/bytes.h"
#include "wire/messaging_records.h"

// Making and checking device keys, pre-keys, keybooks and friend introductions.
namespace velaro::api {

DeviceKeys new_device_keys(Bytes ik_seed, std::string sid, std::int64_t created);
EkKeys new_ek(Bytes dk_seed, std::string sid, std::int64_t created);
FkKeys new_fk(Bytes dk_seed, std::string owner_sid, std::string peer_sid, std::int64_t created);
Bytes encode_fk(const FkKeys& fk);
PeerFk verify_fk(Bytes fk, std::string owner_sid, Bytes owner_dk_pub, std::string peer_sid, std::int64_t now);
PeerBundle verify_bundle(std::string sid, Bytes ik_pub, Bytes dk_pub, std::int64_t dk_created, Bytes dk_sig,
                         Bytes ek_pub, std::int64_t ek_created, std::int64_t ek_expires, Bytes ek_sig,
                         std::int64_t now);

OwnKeybook new_keybook(Bytes dk_seed, std::string owner_sid, std::string peer_sid, std::int64_t seq,
                       Bytes fk_pub, std::int64_t now);
Bytes encode_keybook_msg(std::string id, std::string sender_sid, Bytes fk_hash, std::int64_t ts,
                         Bytes keybook);
PeerKeybook verify_keybook(Bytes keybook, std::string owner_sid, Bytes owner_dk_pub, std::string peer_sid,
                           std::int64_t now);

Bytes encode_intro(std::string kind, std::string id, std::string sender_sid, std::int64_t ts, Intro intro);
void verify_intro(Intro intro, std::string peer_sid, std::int64_t now);

}  // namespace velaro::api
