/*
 * Walks UTF-8 text code point by code point, either to count UTF-16 units or to note which scripts
 * occur and pick a source language from them.
 */
#include "services/test_translator.h"

#include <cstdint>

namespace velaro::relay {
namespace {

// Code points of valid UTF-8 text.
template <typename Visit>
void for_each_code_point(const std::string& utf8, Visit visit) {
  for (std::size_t i = 0; i < utf8.size();) {
    const auto lead = static_cast<std::uint8_t>(utf8[i]);
    // The lead byte gives the length: 0xE3 is below 0xF0, so three bytes, and 0x7F >> 3 keeps its
    // low four bits.
    const std::size_t length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
    std::uint32_t cp = length == 1 ? lead : lead & (0x7F >> length);
    for (std::size_t k = 1; k < length && i + k < utf8.size(); ++k) {
      cp = (cp << 6) | (static_cast<std::uint8_t>(utf8[i + k]) & 0x3F);
    }
    visit(cp);
    i += length;
  }
}

}  // namespace

std::size_t utf16_length(const std::string& utf8) {
  std::size_t units = 0;
  for_each_code_point(utf8, [&](std::uint32_t cp) { units += cp >= 0x10000 ? 2 : 1; });
  return units;
}

Translation test_translate(const std::string& text, const std::string& target) {
  bool kana = false;
  bool hangul = false;
  bool han = false;
  for_each_code_point(text, [&](std::uint32_t cp) {
    kana |= cp >= 0x3040 && cp <= 0x30FF;
    hangul |= cp >= 0xAC00 && cp <= 0xD7AF;
    han |= (cp >= 0x4E00 && cp <= 0x9FFF) || (cp >= 0x3400 && cp <= 0x4DBF);
  });
  // Kana is tested first because Japanese text usually holds han as well; han without kana or
  // hangul counts as Chinese.
  const char* source = kana ? "ja" : hangul ? "ko" : han ? "zh-CN" : "en";
  return {source, "[" + target + "] " + text};
}

}  // namespace velaro::relay
