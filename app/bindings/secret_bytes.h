#pragma once

#include <QByteArrayView>
#include <cstddef>
#include <cstdint>
#include <memory>

namespace velaro::app {

// The app's holder of keys and seeds: move-only, never implicitly shared,
// zero-filled when it is destroyed or overwritten. Secrets from the core are
// decoded straight into it and written from it straight into the core's
// argument buffer, so no Qt container ever holds them.
class SecretBytes {
 public:
  SecretBytes() = default;
  static SecretBytes copyOf(QByteArrayView bytes);

  SecretBytes(SecretBytes&& other) noexcept;
  SecretBytes& operator=(SecretBytes&& other) noexcept;
  SecretBytes(const SecretBytes&) = delete;
  SecretBytes& operator=(const SecretBytes&) = delete;
  ~SecretBytes();

  const std::uint8_t* data() const { return data_.get(); }
  std::size_t size() const { return size_; }
  bool isEmpty() const { return size_ == 0; }
  QByteArrayView view() const { return {data_.get(), static_cast<qsizetype>(size_)}; }

  // Compares in time that depends on the length only.
  bool operator==(const SecretBytes& other) const;

 private:
  void wipe();

  std::unique_ptr<std::uint8_t[]> data_;
  std::size_t size_ = 0;
};

}  // namespace velaro::app
