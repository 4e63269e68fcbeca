#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "base/bytes.h"
#include "base/secret_bytes.h"
#include "wire/messaging_records.h"

// Sealed 1:1 envelopes: a fresh ephemeral X25519 key, HKDF-SHA512 and
// XChaCha20-Poly1305, with an associated text that binds the ciphertext to the
// recipient's SID, the message id, the time, the recipient key and `eph`.
namespace velaro::messaging {

inline constexpr std::string_view kMsgLabel = "im/msg/v1";
inline constexpr std::string_view kFkMsgLabel = "im/fk-msg/v1";
inline constexpr std::string_view kEkMsgLabel = "im/ek-msg/v1";

// The X25519 shared secret; fails with "X25519 公钥 长度应为 32 字节，实际 {n}"
// or, when it is all zero, "X25519 公钥无效". The private key must be 32 bytes.
SecretBytes x25519_dh(ByteView private_key, ByteView public_key);

// "im/env/v1", sid, message id, time, key id and eph, one per line.
std::string envelope_aad(std::string_view recipient_sid, std::string_view message_id, std::int64_t time,
                         ByteView key_id, ByteView eph);

// The key material is X25519(ephemeral, recipient) followed by the extra
// material, when there is any.
Sealed seal_envelope(ByteView recipient_pub, std::string_view label, ByteView extra_key_material,
                     std::string_view recipient_sid, std::string_view message_id, std::int64_t time,
                     ByteView plaintext);
SecretBytes open_envelope(ByteView key_material, ByteView key_id, std::string_view label,
                          std::string_view recipient_sid, std::string_view message_id, std::int64_t time,
                          ByteView eph, ByteView nonce, ByteView ct);

// "im/msg/v1": sealed to a one-time key, with the sender's static key in the
// key agreement, so only this mode tells who sent it.
Sealed seal_msg(ByteView sender_private, ByteView recipient_pub, std::string_view recipient_sid,
                std::string_view message_id, std::int64_t time, ByteView plaintext);
SecretBytes open_msg(ByteView recipient_private, ByteView sender_pub, std::string_view recipient_sid,
                     std::string_view message_id, std::int64_t time, ByteView key_id, ByteView eph,
                     ByteView nonce, ByteView ct);

// Sealed to a friend pre-key (kind "fk") or an ephemeral pre-key ("ek").
Sealed seal_static(std::string_view kind, ByteView recipient_pub, std::string_view recipient_sid,
                   std::string_view message_id, std::int64_t time, ByteView plaintext);
SecretBytes open_static(std::string_view kind, ByteView recipient_private, std::string_view recipient_sid,
                        std::string_view message_id, std::int64_t time, ByteView key_id, ByteView eph,
                        ByteView nonce, ByteView ct);

}  // namespace velaro::messaging
