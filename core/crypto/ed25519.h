#pragma once

#include "base/bytes.h"

namespace velaro::crypto {

inline constexpr std::size_t kEd25519SeedSize = 32;
inline constexpr std::size_t kEd25519PublicKeySize = 32;
inline constexpr std::size_t kEd25519SignatureSize = 64;

// The public key of a 32-byte seed (RFC 8032); the expanded key is wiped.
Bytes ed25519_public_from_seed(ByteView seed);

// A plain Ed25519 signature (no context, no pre-hash) under the key of a seed.
Bytes ed25519_sign_with_seed(ByteView seed, ByteView message);

// Whether 32 bytes decode to a point of the curve (RFC 8032 section 5.1.3),
// whatever its order.
bool ed25519_is_point(ByteView public_key);

// Strict, cofactorless verification: S below the group order, neither the
// public key nor R of small order, the encodings canonical.
bool ed25519_verify_strict(ByteView public_key, ByteView message, ByteView signature);

}  // namespace velaro::crypto
