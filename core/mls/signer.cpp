/*
 * Checks a seed's length and derives the public key from it, so the two belong together.
 */
#include "mls/signer.h"

#include "crypto/ed25519.h"
#include "mls/mls_error.h"

namespace velaro::mls {

Signer Signer::from_seed(ByteView seed) {
  if (seed.size() != crypto::kEd25519SeedSize) fail_invalid("signature seed is not 32 bytes");
  return Signer(SecretBytes::copy_of(seed), crypto::ed25519_public_from_seed(seed));
}

}  // namespace velaro::mls
