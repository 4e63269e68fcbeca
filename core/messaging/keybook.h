#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "base/bytes.h"
#include "wire/messaging_records.h"

// Keybooks: batches of one-time X25519 keys (MK) that a sub-account hands to
// one friend, signed by its device key and tied to its FK for that friend.
namespace velaro::messaging {

inline constexpr std::size_t kKeybookKeys = 1024;
inline constexpr std::int64_t kKeybookValidity = 2'592'000;

OwnKeybook new_keybook(ByteView dk_seed, std::string_view owner_sid, std::string_view peer_sid,
                       std::int64_t seq, ByteView fk_pub, std::int64_t now);

// The system message of kind "keybook" that carries an encoded book, unchanged.
Bytes encode_keybook_msg(std::string_view message_id, std::string_view sender_sid, ByteView fk_hash,
                         std::int64_t ts, ByteView keybook);

PeerKeybook verify_keybook(ByteView encoded, std::string_view owner_sid, ByteView owner_dk_pub,
                           std::string_view peer_sid, std::int64_t now);

}  // namespace velaro::messaging
