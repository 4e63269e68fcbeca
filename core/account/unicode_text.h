#pragma once

#include <string>
#include <string_view>
#include <vector>

// The Unicode steps that phrases, usernames and passwords go through. Texts
// are UTF-8; an ill-formed sequence counts as U+FFFD. Working buffers are
// zero-filled, since passwords and recovery phrases pass through here.
namespace velaro::account {

std::string nfkd(std::string_view text);
std::string nfkc(std::string_view text);

// The full lower-case mapping of each character on its own (not case folding,
// no context), so one character may become several.
std::string to_lower(std::string_view text);

// The White_Space property.
bool is_white_space(char32_t c);

// The pieces between runs of white space, empty pieces dropped, as views into
// the text.
std::vector<std::string_view> split_at_white_space(std::string_view text);

// Without white space at either end.
std::string_view trim_white_space(std::string_view text);

std::u32string code_points(std::string_view text);

// Zero-fills a text's whole buffer before it is dropped.
void wipe_text(std::string& text);

// Wipes a text that holds a secret on every path out of a scope.
class WipeTextOnExit {
 public:
  explicit WipeTextOnExit(std::string& text) : text_(text) {}
  WipeTextOnExit(const WipeTextOnExit&) = delete;
  WipeTextOnExit& operator=(const WipeTextOnExit&) = delete;
  ~WipeTextOnExit() { wipe_text(text_); }

 private:
  std::string& text_;
};

}  // namespace velaro::account
