#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "base/bytes.h"

namespace velaro {

// Base58 with the Bitcoin alphabet and no checksum; each leading zero byte is
// written as "1".
std::string base58_encode(ByteView bytes);

// Gives nothing for a character outside the alphabet.
std::optional<Bytes> base58_decode(std::string_view text);

}  // namespace velaro
