#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "base/bytes.h"

namespace velaro {

// RFC 4648 section 5 alphabet, without "=" padding.
std::string base64url_encode(ByteView bytes);

// Accepts only the unpadded form with zero trailing bits, as the encoder
// writes it; gives nothing for anything else.
std::optional<Bytes> base64url_decode(std::string_view text);

}  // namespace velaro
