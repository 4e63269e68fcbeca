#pragma once

#include <cstdint>
#include <string_view>

#include "base/bytes.h"
#include "wire/messaging_records.h"

// The keys a device holds beneath the sub-account's identity key (IK): the
// device key (DK, Ed25519, certified by the IK), the ephemeral pre-key (EK,
// X25519, published in the key bundle) and one friend pre-key (FK, X25519)
// per friend, both signed by the DK.
namespace velaro::messaging {

// EKs and FKs are valid for 30 days from their creation.
inline constexpr std::int64_t kPreKeyValidity = 2'592'000;

DeviceKeys new_device_keys(ByteView ik_seed, std::string_view sid, std::int64_t created);
EkKeys new_ek(ByteView dk_seed, std::string_view sid, std::int64_t created);
FkKeys new_fk(ByteView dk_seed, std::string_view owner_sid, std::string_view peer_sid, std::int64_t created);

// The `Fk` record of the public part; a negative time is written as 0.
Bytes encode_fk(const FkKeys& fk);

// Checks a friend's `Fk` record: its form, the key length, the times' range,
// the DK's signature over the "im/fk" text and that it has not expired.
PeerFk verify_fk(ByteView encoded, std::string_view owner_sid, ByteView owner_dk_pub,
                 std::string_view peer_sid, std::int64_t now);

// Checks a published key bundle: the IK gives the SID, the IK certifies the
// DK, the DK signs the EK, and the EK has not expired.
PeerBundle verify_bundle(std::string_view sid, ByteView ik_pub, ByteView dk_pub, std::int64_t dk_created,
                         ByteView dk_sig, ByteView ek_pub, std::int64_t ek_created, std::int64_t ek_expires,
                         ByteView ek_sig, std::int64_t now);

// The checks that key bundles and friend introductions share. The identity:
// the IK gives the SID ("IK 与 SID 不匹配"), then the DK certificate verifies
// under the IK (item "DK 证书").
void verify_identity(std::string_view sid, ByteView ik_pub, ByteView dk_pub, std::int64_t dk_created,
                     ByteView dk_sig);
// The FK public key is 32 bytes (item "FK 公钥").
void require_fk_pub_size(ByteView fk_pub);
// The DK's signature over the "im/fk" text (item "FK"), then now < expires
// ("FK 已过期").
void verify_signed_fk(std::string_view owner_sid, std::string_view peer_sid, ByteView dk_pub, ByteView fk_pub,
                      std::int64_t created, std::int64_t expires, ByteView sig, std::int64_t now);

}  // namespace velaro::messaging
