/*
 * Brings a username into the one form that sub-account keys are derived from, and checks that form
 * rather than the input.
 */
#include "account/username.h"

#include <algorithm>

#include "account/account_error.h"
#include "account/unicode_text.h"

namespace velaro::account {

namespace {
bool is_control(char32_t c) { return c < 0x20 || (c >= 0x7F && c <= 0x9F); }
}  // namespace

std::string normalize_username(std::string_view username) {
  // NFKC comes before trimming because it can create spaces: U+00A8 becomes a space and a
  // combining mark. The trimmed view points into the NFKC temporary, which lives until this
  // statement ends.
  std::string name = to_lower(trim_white_space(nfkc(username)));
  const std::u32string chars = code_points(name);
  if (chars.empty()) throw AccountError::username_empty();
  if (chars.size() > kUsernameMaxChars) throw AccountError::username_too_long();
  if (std::any_of(chars.begin(), chars.end(), is_control)) throw AccountError::username_control_char();
  return name;
}

}  // namespace velaro::account
