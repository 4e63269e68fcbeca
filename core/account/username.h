#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace velaro::account {

inline constexpr std::size_t kUsernameMaxChars = 100;

// NFKC, white space trimmed at both ends, lower case; then fails with
// `UsernameEmpty`, `UsernameTooLong` (over 100 characters) or
// `UsernameControlChar` (U+0000 to U+001F, U+007F to U+009F), in that order.
std::string normalize_username(std::string_view username);

}  // namespace velaro::account
