#pragma once

#include <string>

namespace velaro::relay {

struct Translation {
  std::string source;
  std::string text;
};

// A deterministic stand-in for a translation service: the text comes back
// behind a marker of the target language ("[en] ..."), and the source
// language is guessed from the scripts the text uses.
Translation test_translate(const std::string& text, const std::string& target);

// Length in UTF-16 code units of valid UTF-8 text.
std::size_t utf16_length(const std::string& utf8);

}  // namespace velaro::relay
