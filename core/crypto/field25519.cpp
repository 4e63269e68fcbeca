/*
 * Supplies owned BIGNUM objects that throw when allocation fails, and the constants of the field,
 * built on first use and then shared.
 */
#include "crypto/field25519.h"

#include <new>
#include <stdexcept>

namespace velaro::crypto::field25519 {

Bn bn_new() {
  Bn bn(BN_new());
  if (!bn) throw std::bad_alloc();
  return bn;
}

BnCtx ctx_new() {
  BnCtx ctx(BN_CTX_new());
  if (!ctx) throw std::bad_alloc();
  return ctx;
}

void bn_check(int ok) {
  if (ok != 1) throw std::runtime_error("BIGNUM arithmetic failed");
}

const BIGNUM& prime() {
  static const Bn p = [] {
    Bn out = bn_new();
    bn_check(BN_set_word(out.get(), 1));
    // 1 shifted left by 255 bits is 2^255; taking off 19 gives p.
    bn_check(BN_lshift(out.get(), out.get(), 255));
    bn_check(BN_sub_word(out.get(), 19));
    return out;
  }();
  return *p;
}

BN_MONT_CTX* montgomery() {
  struct MontFree {
    void operator()(BN_MONT_CTX* mont) const { BN_MONT_CTX_free(mont); }
  };
  // A static local is initialised once even when threads race to it; if the setup throws, the next
  // call tries again.
  static const std::unique_ptr<BN_MONT_CTX, MontFree> mont = [] {
    std::unique_ptr<BN_MONT_CTX, MontFree> out(BN_MONT_CTX_new());
    if (!out) throw std::bad_alloc();
    const BnCtx ctx = ctx_new();
    bn_check(BN_MONT_CTX_set(out.get(), &prime(), ctx.get()));
    return out;
  }();
  return mont.get();
}

}  // namespace velaro::crypto::field25519
