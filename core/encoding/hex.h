#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "base/bytes.h"

namespace velaro {

// Lower-case hexadecimal.
std::string hex_encode(ByteView bytes);

// Accepts either case; gives nothing for an odd length or a non-hex character.
std::optional<Bytes> hex_decode(std::string_view text);

}  // namespace velaro
