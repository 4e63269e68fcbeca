#pragma once

#include <cstddef>
#include <cstdint>

namespace velaro::protobuf {

enum class WireType : std::uint8_t {
  Varint = 0,
  Fixed64 = 1,
  LengthDelimited = 2,
  StartGroup = 3,
  EndGroup = 4,
  Fixed32 = 5,
};

// Nesting allowance of a decode: one less inside each embedded record and
// each skipped group.
inline constexpr int kDecodeDepth = 100;

constexpr std::size_t varint_size(std::uint64_t value) {
  std::size_t size = 1;
  while (value >= 0x80) {
    value >>= 7;
    ++size;
  }
  return size;
}

constexpr std::uint64_t field_key(std::uint32_t number, WireType type) {
  return (static_cast<std::uint64_t>(number) << 3) | static_cast<std::uint64_t>(type);
}

}  // namespace velaro::protobuf
