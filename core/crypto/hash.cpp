/*
 * Computes SHA-256 and SHA-512 digests through OpenSSL, in one call or, with the class, from
 * pieces fed in order.
 */
#include "crypto/hash.h"

#include <openssl/evp.h>

#include "crypto/openssl_check.h"

namespace velaro::crypto {

namespace {
Bytes digest(const EVP_MD* md, ByteView data) {
  Bytes out(static_cast<std::size_t>(EVP_MD_get_size(md)));
  unsigned int size = 0;
  openssl_check(EVP_Digest(data.data(), data.size(), out.data(), &size, md, nullptr), "EVP_Digest");
  return out;
}
}  // namespace

Bytes sha256(ByteView data) { return digest(EVP_sha256(), data); }
Bytes sha512(ByteView data) { return digest(EVP_sha512(), data); }

// Defined here so that the header needs no OpenSSL types; the destructor is defaulted below, where
// this type is complete.
struct Sha256::State {
  EVP_MD_CTX* ctx = EVP_MD_CTX_new();
  ~State() { EVP_MD_CTX_free(ctx); }
};

Sha256::Sha256() : state_(std::make_unique<State>()) {
  if (state_->ctx == nullptr) throw std::bad_alloc();
  openssl_check(EVP_DigestInit_ex(state_->ctx, EVP_sha256(), nullptr), "EVP_DigestInit_ex");
}

Sha256::~Sha256() = default;

void Sha256::update(ByteView data) {
  openssl_check(EVP_DigestUpdate(state_->ctx, data.data(), data.size()), "EVP_DigestUpdate");
}

// Call it once, after the last update: OpenSSL needs a new init before the context can be used
// again.
Bytes Sha256::finish() {
  Bytes out(32);
  unsigned int size = 0;
  openssl_check(EVP_DigestFinal_ex(state_->ctx, out.data(), &size), "EVP_DigestFinal_ex");
  return out;
}

}  // namespace velaro::crypto
