#pragma once

#include <string>

#include "base/bytes.h"

namespace velaro::account {

// The public name of an Ed25519 identity key: Base58 of the first 32 bytes of
// SHA-512 of the key's bytes. The master id and every SID are made this way.
std::string identity_id_of(ByteView public_key);

}  // namespace velaro::account
