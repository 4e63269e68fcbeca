#pragma once

// Lengths and cuts counted in characters (Unicode scalar values) of texts that
// are already valid UTF-8, as every decoded string and API argument is.

#include <cstddef>
#include <string_view>

namespace velaro::messaging {

std::size_t char_count(std::string_view text);

// The text up to its first `count` characters.
std::string_view first_chars(std::string_view text, std::size_t count);

}  // namespace velaro::messaging
