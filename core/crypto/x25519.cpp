#include "crypto/x25519.h"

#include <sodium.h>

#include <stdexcept>

#include "crypto/random.h"
#include "crypto/sodium_ready.h"

namespace velaro::crypto {

namespace {
void check_size(ByteView key, const char* what) {
  ensure_sodium();
  if (key.size() != kX25519KeySize) throw std::invalid_argument(what);
}
}  // namespace

X25519KeyPair x25519_generate() {
  SecretBytes private_key = random_secret(kX25519KeySize);
  Bytes public_key = x25519_public(private_key);
  return {std::move(private_key), std::move(public_key)};
}

Bytes x25519_public(ByteView private_key) {
  check_size(private_key, "X25519 private key must be 32 bytes");
  Bytes out(kX25519KeySize);
  crypto_scalarmult_curve25519_base(out.data(), private_key.data());
  return out;
}

std::optional<SecretBytes> x25519_shared(ByteView private_key, ByteView public_key) {
  check_size(private_key, "X25519 private key must be 32 bytes");
  check_size(public_key, "X25519 public key must be 32 bytes");
  SecretBytes out(kX25519KeySize);
  if (crypto_scalarmult_curve25519(out.data(), private_key.data(), public_key.data()) != 0)
    return std::nullopt;
  return out;
}

}  // namespace velaro::crypto
