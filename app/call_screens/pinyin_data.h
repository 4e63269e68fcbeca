#pragma once

#include <cstdint>
#include <span>

// The Mandarin readings of the Han characters of the Basic Multilingual
// Plane, made at build time from the Unihan database (scripts/pinyin_table).
namespace velaro::app::pinyin_data {

struct Reading {
  char16_t code;
  std::uint16_t syllable;  // index into syllables()
};

// Toneless syllables in UTF-8, sorted.
std::span<const char* const> syllables();
// Sorted by code.
std::span<const Reading> readings();

}  // namespace velaro::app::pinyin_data
