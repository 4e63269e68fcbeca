#pragma once

#include <QByteArrayView>
#include <cstddef>
#include <cstdint>

#include "wire/wiped_buffer.h"

namespace velaro::app {

// The app's holder of keys and seeds: move-only, never implicitly shared,
// zero-filled when it is destroyed or overwritten. Secrets from the core are
// decoded straight into it and written from it straight into the core's
// argument buffer, so no Qt container ever holds them.
class SecretBytes {
 public:
  SecretBytes() = default;
  static SecretBytes copyOf(QByteArrayView bytes);

  const std::uint8_t* data() const { return buffer_.data(); }
  std::size_t size() const { return buffer_.size(); }
  bool isEmpty() const { return size() == 0; }
  QByteArrayView view() const { return {data(), static_cast<qsizetype>(size())}; }

  // Compares in time that depends on the length only.
  bool operator==(const SecretBytes& other) const = default;

 private:
  explicit SecretBytes(std::size_t size) : buffer_(size) {}

  wire::WipedBuffer buffer_;
};

}  // namespace velaro::app
