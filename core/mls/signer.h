#pragma once

#include "base/bytes.h"
#include "base/secret_bytes.h"

namespace velaro::mls {

// A member's Ed25519 signing key: the 32-byte seed and its public key.
class Signer {
 public:
  static Signer from_seed(ByteView seed);

  ByteView seed() const { return seed_; }
  const Bytes& public_key() const { return public_key_; }

 private:
  Signer(SecretBytes seed, Bytes public_key) : seed_(std::move(seed)), public_key_(std::move(public_key)) {}

  SecretBytes seed_;
  Bytes public_key_;
};

}  // namespace velaro::mls
