#pragma once

#include <string>
#include <string_view>

#include "base/bytes.h"

// The id formats the relay accepts in paths, bodies and frames.
namespace velaro::relay {

// Base58 of 32 bytes, in the one spelling the encoder gives.
bool is_sid(std::string_view text);
// Unpadded base64url of a 32-byte hash.
bool is_gid(std::string_view text);
// 8-4-4-4-12 hexadecimal digits.
bool is_uuid(std::string_view text);
// The relay's own random ids (blobs, transfers, upload ids): base64url of 16 bytes.
bool is_relay_id(std::string_view text);

std::string new_relay_id();

}  // namespace velaro::relay
