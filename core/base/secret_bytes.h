#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "base/bytes.h"
#include "wire/wiped_buffer.h"

namespace velaro {

// Zero-fills memory in a way the optimiser may not remove.
void secure_wipe(void* data, std::size_t size);

inline void secure_wipe(std::span<std::uint8_t> bytes) { secure_wipe(bytes.data(), bytes.size()); }

// Compares in time that depends only on the lengths, not on the contents.
bool constant_time_equal(ByteView a, ByteView b);

// Zero-fills a byte vector's whole capacity, not just its current size.
inline void secure_wipe(Bytes& bytes) {
  bytes.resize(bytes.capacity());
  secure_wipe(bytes.data(), bytes.size());
  bytes.clear();
}

// A fixed-size, move-only buffer for keys, seeds and other secrets. Its memory
// is zero-filled when it is destroyed or overwritten by a move.
class SecretBytes {
 public:
  SecretBytes() = default;
  explicit SecretBytes(std::size_t size) : buffer_(size) {}
  static SecretBytes copy_of(ByteView bytes);

  std::uint8_t* data() { return buffer_.data(); }
  const std::uint8_t* data() const { return buffer_.data(); }
  std::size_t size() const { return buffer_.size(); }
  bool empty() const { return size() == 0; }

  std::span<std::uint8_t> span() { return {data(), size()}; }
  ByteView view() const { return {data(), size()}; }
  operator ByteView() const { return view(); }

  // A plain copy, for values that stop being secret (public keys, ids).
  Bytes to_bytes() const { return Bytes(data(), data() + size()); }

  bool operator==(const SecretBytes& other) const = default;

 private:
  wire::WipedBuffer buffer_;
};

// Wipes a working copy of a secret on every path out of a scope.
class WipeOnExit {
 public:
  explicit WipeOnExit(Bytes& bytes) : bytes_(bytes) {}
  WipeOnExit(const WipeOnExit&) = delete;
  WipeOnExit& operator=(const WipeOnExit&) = delete;
  ~WipeOnExit() { secure_wipe(bytes_); }

 private:
  Bytes& bytes_;
};

}  // namespace velaro
