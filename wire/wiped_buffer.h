#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <utility>

namespace velaro::wire {

// The storage behind both sides' secret types: a fixed-size, move-only heap
// buffer, zero-filled when it is destroyed or overwritten by a move.
class WipedBuffer {
 public:
  WipedBuffer() = default;
  explicit WipedBuffer(std::size_t size)
      : data_(size > 0 ? std::make_unique<std::uint8_t[]>(size) : nullptr), size_(size) {}

  WipedBuffer(WipedBuffer&& other) noexcept
      : data_(std::move(other.data_)), size_(std::exchange(other.size_, 0)) {}
  WipedBuffer& operator=(WipedBuffer&& other) noexcept {
    if (this != &other) {
      wipe();
      data_ = std::move(other.data_);
      size_ = std::exchange(other.size_, 0);
    }
    return *this;
  }
  WipedBuffer(const WipedBuffer&) = delete;
  WipedBuffer& operator=(const WipedBuffer&) = delete;
  ~WipedBuffer() { wipe(); }

  std::uint8_t* data() { return data_.get(); }
  const std::uint8_t* data() const { return data_.get(); }
  std::size_t size() const { return size_; }

  // Compares in time that depends on the lengths only.
  bool operator==(const WipedBuffer& other) const {
    if (size_ != other.size_) return false;
    std::uint8_t difference = 0;
    for (std::size_t i = 0; i < size_; ++i) difference |= data_[i] ^ other.data_[i];
    return difference == 0;
  }

 private:
  void wipe() {
    if (data_) explicit_bzero(data_.get(), size_);
    data_.reset();
    size_ = 0;
  }

  std::unique_ptr<std::uint8_t[]> data_;
  std::size_t size_ = 0;
};

}  // namespace velaro::wire
