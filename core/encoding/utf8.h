#pragma once

#include <cstddef>
#include <optional>
#include <string_view>

namespace velaro {

// Strict UTF-8 (RFC 3629): no overlong forms, no surrogates, nothing above
// U+10FFFF.
bool is_valid_utf8(std::string_view text);

// The byte offset of the first invalid sequence, or nothing when the text is
// valid.
std::optional<std::size_t> first_invalid_utf8(std::string_view text);

}  // namespace velaro
