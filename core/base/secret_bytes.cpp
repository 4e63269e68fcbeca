#include "base/secret_bytes.h"

#include <sodium.h>

#include <algorithm>
#include <utility>

namespace velaro {

void secure_wipe(void* data, std::size_t size) {
  if (size > 0) sodium_memzero(data, size);
}

bool constant_time_equal(ByteView a, ByteView b) {
  return a.size() == b.size() && (a.empty() || sodium_memcmp(a.data(), b.data(), a.size()) == 0);
}

SecretBytes::SecretBytes(std::size_t size)
    : data_(size > 0 ? std::make_unique<std::uint8_t[]>(size) : nullptr), size_(size) {}

SecretBytes SecretBytes::copy_of(ByteView bytes) {
  SecretBytes secret(bytes.size());
  std::copy(bytes.begin(), bytes.end(), secret.data());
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
  if (data_) secure_wipe(data_.get(), size_);
  data_.reset();
  size_ = 0;
}

bool SecretBytes::operator==(const SecretBytes& other) const { return constant_time_equal(view(), other.view()); }

}  // namespace velaro
