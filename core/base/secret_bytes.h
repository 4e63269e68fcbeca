#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "base/bytes.h"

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
  explicit SecretBytes(std::size_t size);
  static SecretBytes copy_of(ByteView bytes);

  SecretBytes(SecretBytes&& other) noexcept;
  SecretBytes& operator=(SecretBytes&& other) noexcept;
  SecretBytes(const SecretBytes&) = delete;
  SecretBytes& operator=(const SecretBytes&) = delete;
  ~SecretBytes();

  std::uint8_t* data() { return data_.get(); }
  const std::uint8_t* data() const { return data_.get(); }
  std::size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }

  std::span<std::uint8_t> span() { return {data_.get(), size_}; }
  ByteView view() const { return {data_.get(), size_}; }
  operator ByteView() const { return view(); }

  // A plain copy, for values that stop being secret (public keys, ids).
  Bytes to_bytes() const { return Bytes(data_.get(), data_.get() + size_); }

  bool operator==(const SecretBytes& other) const;

 private:
  void wipe();

  std::unique_ptr<std::uint8_t[]> data_;
  std::size_t size_ = 0;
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
