#pragma once

#include <openssl/bn.h>

#include <memory>

// OpenSSL's BIGNUM arithmetic modulo p = 2^255 - 19, the field of both
// Curve25519 forms, for work on public values only (it is not constant time).
namespace velaro::crypto::field25519 {

struct BnFree {
  void operator()(BIGNUM* bn) const { BN_free(bn); }
};
struct BnCtxFree {
  void operator()(BN_CTX* ctx) const { BN_CTX_free(ctx); }
};
using Bn = std::unique_ptr<BIGNUM, BnFree>;
using BnCtx = std::unique_ptr<BN_CTX, BnCtxFree>;

Bn bn_new();
BnCtx ctx_new();
void bn_check(int ok);
// p itself, and its Montgomery multiplication context; shared and never
// changed (OpenSSL's calls take the context as mutable but only read it).
const BIGNUM& prime();
BN_MONT_CTX* montgomery();

}  // namespace velaro::crypto::field25519
