/*
 * Derives Ed25519 public keys, signs and verifies through libsodium, with seeds as the stored form
 * of the private key. Both seed functions expand the seed anew on each call and keep nothing
 * between calls. The point test asks libsodium first and falls back on its own curve arithmetic,
 * done with OpenSSL's BIGNUM, for keys that libsodium turns down.
 */
#include "crypto/ed25519.h"

#include <sodium.h>

#include <array>
#include <stdexcept>

#include "base/secret_bytes.h"
#include "crypto/field25519.h"
#include "crypto/sodium_ready.h"

namespace velaro::crypto {

namespace {

using namespace field25519;

void check_seed(ByteView seed) {
  ensure_sodium();
  if (seed.size() != kEd25519SeedSize) throw std::invalid_argument("Ed25519 seed must be 32 bytes");
}

// Decodes y and solves x^2 = (y^2 - 1) / (d y^2 + 1) mod p; the bytes are a
// point when y < p and the right side is a square (zero only with sign 0).
bool decodes_to_point(ByteView key) {
  std::array<std::uint8_t, 32> y_bytes{};
  std::copy(key.begin(), key.end(), y_bytes.begin());
  // The 32 bytes are little-endian: the top bit of the last one is the sign of x, the other 255
  // bits are y.
  const bool sign = (y_bytes[31] & 0x80) != 0;
  y_bytes[31] &= 0x7f;

  const BnCtx ctx = ctx_new();
  const BIGNUM* p = &prime();
  Bn d = bn_new(), y = bn_new(), y2 = bn_new(), u = bn_new(), v = bn_new(), x2 = bn_new(), e = bn_new(),
     t = bn_new();

  if (BN_lebin2bn(y_bytes.data(), static_cast<int>(y_bytes.size()), y.get()) == nullptr)
    throw std::bad_alloc();
  // A y of p or more is a second spelling of a smaller value, as p itself would stand for 0, so it
  // is refused.
  if (BN_cmp(y.get(), p) >= 0) return false;

  // d = -121665 / 121666 mod p
  bn_check(BN_set_word(t.get(), 121666));
  if (BN_mod_inverse(d.get(), t.get(), p, ctx.get()) == nullptr) throw std::runtime_error("BN_mod_inverse");
  bn_check(BN_set_word(t.get(), 121665));
  bn_check(BN_mod_mul(d.get(), d.get(), t.get(), p, ctx.get()));
  // d holds 121665 / 121666 at this point; subtracting it from p negates it.
  bn_check(BN_mod_sub(d.get(), p, d.get(), p, ctx.get()));

  bn_check(BN_mod_sqr(y2.get(), y.get(), p, ctx.get()));
  bn_check(BN_set_word(t.get(), 1));
  bn_check(BN_mod_sub(u.get(), y2.get(), t.get(), p, ctx.get()));
  bn_check(BN_mod_mul(v.get(), d.get(), y2.get(), p, ctx.get()));
  bn_check(BN_mod_add(v.get(), v.get(), t.get(), p, ctx.get()));
  if (BN_mod_inverse(v.get(), v.get(), p, ctx.get()) == nullptr) return false;
  bn_check(BN_mod_mul(x2.get(), u.get(), v.get(), p, ctx.get()));

  // For y = 1, u is 0 and so is x. Zero has no negative counterpart, so a set sign bit makes the
  // encoding invalid.
  if (BN_is_zero(x2.get())) return !sign;
  // Euler's criterion: x2^((p-1)/2) is 1 exactly for squares.
  bn_check(BN_sub(e.get(), p, BN_value_one()));
  // p - 1 is even, so the shift by one bit halves it exactly.
  bn_check(BN_rshift1(e.get(), e.get()));
  bn_check(BN_mod_exp(t.get(), x2.get(), e.get(), p, ctx.get()));
  return BN_is_one(t.get()) != 0;
}

}  // namespace

Bytes ed25519_public_from_seed(ByteView seed) {
  check_seed(seed);
  Bytes public_key(crypto_sign_PUBLICKEYBYTES);
  SecretBytes expanded(crypto_sign_SECRETKEYBYTES);
  crypto_sign_seed_keypair(public_key.data(), expanded.data(), seed.data());
  return public_key;
}

Bytes ed25519_sign_with_seed(ByteView seed, ByteView message) {
  check_seed(seed);
  Bytes public_key(crypto_sign_PUBLICKEYBYTES);
  SecretBytes expanded(crypto_sign_SECRETKEYBYTES);
  // crypto_sign_detached wants libsodium's 64-byte secret key, the seed followed by the public
  // key, so it is rebuilt from the seed first.
  crypto_sign_seed_keypair(public_key.data(), expanded.data(), seed.data());
  Bytes signature(crypto_sign_BYTES);
  crypto_sign_detached(signature.data(), nullptr, message.data(), message.size(), expanded.data());
  return signature;
}

bool ed25519_is_point(ByteView public_key) {
  ensure_sodium();
  if (public_key.size() != kEd25519PublicKeySize) return false;
  // libsodium also refuses points of small order or outside the main subgroup, so its "no" is not
  // final: the full decoding decides.
  if (crypto_core_ed25519_is_valid_point(public_key.data()) == 1) return true;
  return decodes_to_point(public_key);
}

bool ed25519_verify_strict(ByteView public_key, ByteView message, ByteView signature) {
  ensure_sodium();
  if (public_key.size() != kEd25519PublicKeySize || signature.size() != kEd25519SignatureSize) return false;
  return crypto_sign_verify_detached(signature.data(), message.data(), message.size(), public_key.data()) == 0;
}

}  // namespace velaro::crypto
