#include "bindings/secret_bytes.h"

#include <cstring>
#include <utility>

namespace velaro::app {

SecretBytes SecretBytes::copyOf(QByteArrayView bytes) {
  SecretBytes secret;
  secret.size_ = static_cast<std::size_t>(bytes.size());
  if (secret.size_ > 0) {
    secret.data_ = std::make_unique<std::uint8_t[]>(secret.size_);
    std::memcpy(secret.data_.get(), bytes.data(), secret.size_);
  }
  return secret;
}

SecretBytes::SecretBytes(SecretBytes&& other) noexcept
    : data_(std::move(other.data_)), size_(std::exchange(other.size_, 0)) {}

SecretBytes& SecretBytes::operator=(SecretBytes&& other) noexcept {
  if (this != &other) {
    wipe();
    data_ = std::move(other.data_);
    size_ = std::exchange(other.size_, 0);
  }
  return *this;
}

SecretBytes::~SecretBytes() { wipe(); }

void SecretBytes::wipe() {
  if (data_) explicit_bzero(data_.get(), size_);
  data_.reset();
  size_ = 0;
}

bool SecretBytes::operator==(const SecretBytes& other) const {
  if (size_ != other.size_) return false;
  std::uint8_t difference = 0;
  for (std::size_t i = 0; i < size_; ++i) difference |= data_[i] ^ other.data_[i];
  return difference == 0;
}

}  // namespace velaro::app
