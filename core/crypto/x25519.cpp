#include "crypto/x25519.h"

#include <sodium.h>

#include <algorithm>
#include <array>
#include <stdexcept>
#include <vector>

#include "crypto/field25519.h"
#include "crypto/random.h"
#include "crypto/sodium_ready.h"

namespace velaro::crypto {

namespace {
void check_size(ByteView key, const char* what) {
  ensure_sodium();
  if (key.size() != kX25519KeySize) throw std::invalid_argument(what);
}

// The Montgomery u of each Edwards point, u = (1 + y) / (1 - y) mod p, with
// one inversion for all of them (Montgomery's trick: the inverse of the
// product, taken apart again with the running products). The 1 - y and the
// products are kept in Montgomery form, so that each step is one Montgomery
// multiplication. The points are public keys: arithmetic that is not
// constant time tells nothing.
std::vector<Bytes> montgomery_us(const std::vector<Bytes>& edwards) {
  using namespace field25519;
  const std::size_t count = edwards.size();
  if (count == 0) return {};
  const BnCtx ctx = ctx_new();
  const BIGNUM* p = &prime();
  BN_MONT_CTX* mont = montgomery();
  const Bn one = bn_new(), y = bn_new(), bottom = bn_new();
  bn_check(BN_one(one.get()));
  std::vector<Bn> tops, bottoms, products;
  for (std::size_t i = 0; i < count; ++i) {
    std::array<std::uint8_t, kX25519KeySize> y_bytes{};
    std::copy(edwards[i].begin(), edwards[i].end(), y_bytes.begin());
    y_bytes[31] &= 0x7f;  // the sign of x
    if (BN_lebin2bn(y_bytes.data(), static_cast<int>(y_bytes.size()), y.get()) == nullptr)
      throw std::bad_alloc();
    tops.push_back(bn_new());
    bottoms.push_back(bn_new());
    products.push_back(bn_new());
    bn_check(BN_mod_add(tops[i].get(), one.get(), y.get(), p, ctx.get()));
    bn_check(BN_mod_sub(bottom.get(), one.get(), y.get(), p, ctx.get()));
    bn_check(BN_to_montgomery(bottoms[i].get(), bottom.get(), mont, ctx.get()));
    if (i == 0) {
      if (BN_copy(products[0].get(), bottoms[0].get()) == nullptr) throw std::bad_alloc();
    } else {
      bn_check(
          BN_mod_mul_montgomery(products[i].get(), products[i - 1].get(), bottoms[i].get(), mont, ctx.get()));
    }
  }
  // y = 1 is the neutral point, which no clamped key reaches: no factor is zero.
  const Bn inverse = bn_new();
  bn_check(BN_from_montgomery(inverse.get(), products[count - 1].get(), mont, ctx.get()));
  if (BN_mod_inverse(inverse.get(), inverse.get(), p, ctx.get()) == nullptr)
    throw std::runtime_error("BN_mod_inverse");
  bn_check(BN_to_montgomery(inverse.get(), inverse.get(), mont, ctx.get()));
  std::vector<Bytes> us(count);
  const Bn factor = bn_new(), u = bn_new();
  for (std::size_t i = count; i-- > 0;) {
    // inverse is 1 / (bottom_0 ... bottom_i) here, in Montgomery form.
    if (i > 0) {
      bn_check(BN_mod_mul_montgomery(factor.get(), inverse.get(), products[i - 1].get(), mont, ctx.get()));
      bn_check(BN_mod_mul_montgomery(inverse.get(), inverse.get(), bottoms[i].get(), mont, ctx.get()));
    } else if (BN_copy(factor.get(), inverse.get()) == nullptr) {
      throw std::bad_alloc();
    }
    // A plain top times a factor in Montgomery form is the plain quotient.
    bn_check(BN_mod_mul_montgomery(u.get(), tops[i].get(), factor.get(), mont, ctx.get()));
    us[i] = Bytes(kX25519KeySize);
    if (BN_bn2lebinpad(u.get(), us[i].data(), static_cast<int>(kX25519KeySize)) < 0)
      throw std::runtime_error("BN_bn2lebinpad");
  }
  return us;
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

// libsodium's fixed-base multiplication on the Edwards curve, with its
// precomputed table, takes half the time of its Montgomery ladder from the
// base point; both clamp the key alike, so the map to u gives the same key.
std::vector<Bytes> x25519_publics(ByteView private_keys) {
  ensure_sodium();
  if (private_keys.size() % kX25519KeySize != 0)
    throw std::invalid_argument("X25519 private keys must be 32 bytes each");
  const std::size_t count = private_keys.size() / kX25519KeySize;
  std::vector<Bytes> publics(count);
  std::vector<std::size_t> mapped;
  std::vector<Bytes> edwards;
  for (std::size_t i = 0; i < count; ++i) {
    const ByteView key = private_keys.subspan(i * kX25519KeySize, kX25519KeySize);
    Bytes point(kX25519KeySize);
    if (crypto_scalarmult_ed25519_base(point.data(), key.data()) == 0) {
      mapped.push_back(i);
      edwards.push_back(std::move(point));
    } else {
      publics[i] = x25519_public(key);  // the all-zero key, which only the ladder takes
    }
  }
  std::vector<Bytes> us = montgomery_us(edwards);
  for (std::size_t j = 0; j < mapped.size(); ++j) publics[mapped[j]] = std::move(us[j]);
  return publics;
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
