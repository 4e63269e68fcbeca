/*
 * Measures and cuts UTF-8 text by counting the bytes that are not continuation bytes (10xxxxxx).
 */
#include "messaging/characters.h"

namespace velaro::messaging {
namespace {

bool starts_char(char byte) { return (static_cast<unsigned char>(byte) & 0xC0) != 0x80; }

}  // namespace

std::size_t char_count(std::string_view text) {
  std::size_t count = 0;
  for (const char byte : text) count += starts_char(byte) ? 1 : 0;
  return count;
}

std::string_view first_chars(std::string_view text, std::size_t count) {
  std::size_t seen = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    // Cuts where the next character would start, so none is split; a count of 0 gives an empty
    // view.
    if (starts_char(text[i]) && seen++ == count) return text.substr(0, i);
  }
  return text;
}

}  // namespace velaro::messaging
