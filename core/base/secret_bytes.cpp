/*
 * Wraps libsodium's wiping and comparison and copies plain bytes into a wiped buffer.
 */
#include "base/secret_bytes.h"

#include <sodium.h>

#include <algorithm>

namespace velaro {

void secure_wipe(void* data, std::size_t size) {
  // An empty buffer may have a null data pointer, so size 0 never reaches libsodium.
  if (size > 0) sodium_memzero(data, size);
}

bool constant_time_equal(ByteView a, ByteView b) {
  // Unequal lengths return at once; two empty views count as equal without the libsodium call.
  return a.size() == b.size() && (a.empty() || sodium_memcmp(a.data(), b.data(), a.size()) == 0);
}

SecretBytes SecretBytes::copy_of(ByteView bytes) {
  SecretBytes secret(bytes.size());
  std::copy(bytes.begin(), bytes.end(), secret.data());
  return secret;
}

}  // namespace velaro
