#pragma once

#include <optional>
#include <vector>

#include "base/bytes.h"
#include "base/secret_bytes.h"

namespace velaro::crypto {

inline constexpr std::size_t kX25519KeySize = 32;

struct X25519KeyPair {
  SecretBytes private_key;
  Bytes public_key;
};

X25519KeyPair x25519_generate();

// The public key of a 32-byte private key (clamped as RFC 7748 prescribes).
Bytes x25519_public(ByteView private_key);
// The same for private keys laid end to end, 32 bytes each: for many keys at
// once, in about half the time a key.
std::vector<Bytes> x25519_publics(ByteView private_keys);

// The shared secret, or nothing when it is all zero (a low-order public key).
std::optional<SecretBytes> x25519_shared(ByteView private_key, ByteView public_key);

}  // namespace velaro::crypto
