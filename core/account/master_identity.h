#pragma once

#include <string>

#include "base/bytes.h"
#include "base/secret_bytes.h"

// What is derived from the 64-byte master key of a master identity.
namespace velaro::account {

// The master id: the identity id of the Ed25519 key whose seed is
// HKDF-SHA512(master key, info "im/master-ik"). Fails with `SeedLengthError`
// unless the key is 64 bytes.
std::string derive_master_keys(ByteView master_key);

// The 32-byte local key: HKDF-SHA512(master key, info "im/local-db/v1").
// Fails with `SeedLengthError` unless the key is 64 bytes.
SecretBytes derive_local_key(ByteView master_key);

}  // namespace velaro::account
