/*
 * Encodes wire values through a bare pointer that each call moves past the bytes it wrote. Nothing
 * here checks bounds, so the caller must count every key, length and value beforehand, for example
 * with varint_size. Afterwards, position() shows where the output ended.
 */
#pragma once

#include <cstring>

#include "base/bytes.h"
#include "protobuf/wire_format.h"

namespace velaro::protobuf {

// Writes into a buffer that was sized exactly beforehand.
class WireWriter {
 public:
  explicit WireWriter(std::uint8_t* out) : out_(out) {}

  void varint(std::uint64_t value) {
    // Emits the low seven bits first with the top bit set as a continuation mark. 300 becomes AC,
    // then 2 is left and goes out as the final byte 02.
    while (value >= 0x80) {
      *out_++ = static_cast<std::uint8_t>(value | 0x80);
      value >>= 7;
    }
    *out_++ = static_cast<std::uint8_t>(value);
  }

  void key(std::uint32_t number, WireType type) { varint(field_key(number, type)); }

  void raw(ByteView bytes) {
    // memcpy must not be given a null pointer even for zero bytes, and an empty view may hold one.
    if (!bytes.empty()) std::memcpy(out_, bytes.data(), bytes.size());
    out_ += bytes.size();
  }

  void fixed(std::uint64_t value, std::size_t width) {
    for (std::size_t i = 0; i < width; ++i) *out_++ = static_cast<std::uint8_t>(value >> (8 * i));
  }

  const std::uint8_t* position() const { return out_; }

 private:
  std::uint8_t* out_;
};

}  // namespace velaro::protobuf
