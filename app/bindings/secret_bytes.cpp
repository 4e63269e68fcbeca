/*
 * Copies the given bytes into a new wiped buffer of exactly their size.
 */
#include "bindings/secret_bytes.h"

#include <cstring>

namespace velaro::app {

SecretBytes SecretBytes::copyOf(QByteArrayView bytes) {
  SecretBytes secret(static_cast<std::size_t>(bytes.size()));
  // An empty view may hold a null pointer, which memcpy must not be given.
  if (!bytes.isEmpty()) std::memcpy(secret.buffer_.data(), bytes.data(), secret.size());
  return secret;
}

}  // namespace velaro::app
