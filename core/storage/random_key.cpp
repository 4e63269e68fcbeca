/*
 * Draws a 32-byte secret key and turns an Error from the random source into a Panic that carries
 * its message.
 */
#include "storage/random_key.h"

#include "base/error.h"
#include "crypto/random.h"

namespace velaro::storage {

SecretBytes random_key() {
  try {
    return crypto::random_secret(kRandomKeySize);
  } catch (const Error& e) {
    throw Panic("系统随机数不可用: " + e.message());
  }
}

}  // namespace velaro::storage
