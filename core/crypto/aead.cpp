/*
 * Seals and opens byte strings with AES-GCM through OpenSSL and with XChaCha20-Poly1305 through
 * libsodium; sealed output is the ciphertext followed by its 16-byte tag. Each AES call builds its
 * own context, which gcm_init takes as far as the additional data, so that only the body and the
 * tag remain. The XChaCha forms that return a buffer size it and hand over to the _into forms,
 * which check the sizes and call the library. Keys and nonces of a wrong size throw, while a tag
 * that does not verify gives an empty optional or false.
 */
#include "crypto/aead.h"

#include <openssl/evp.h>
#include <sodium.h>

#include <climits>
#include <stdexcept>

#include "crypto/openssl_check.h"
#include "crypto/sodium_ready.h"

namespace velaro::crypto {

namespace {

const EVP_CIPHER* gcm_cipher(std::size_t key_size) {
  switch (key_size) {
    case 16: return EVP_aes_128_gcm();
    case 24: return EVP_aes_192_gcm();
    case 32: return EVP_aes_256_gcm();
    default: throw std::invalid_argument("AES-GCM key must be 16, 24 or 32 bytes");
  }
}

// OpenSSL takes lengths as int, so a larger size is refused here rather than cut or turned
// negative by the cast.
int as_int(std::size_t size) {
  if (size > static_cast<std::size_t>(INT_MAX)) throw std::invalid_argument("AES-GCM input too long");
  return static_cast<int>(size);
}

// Owns one OpenSSL context, so that a throw from any later step still frees it. Copying is deleted
// because two owners would free the same pointer twice.
class CipherContext {
 public:
  CipherContext() : ctx_(EVP_CIPHER_CTX_new()) {
    if (ctx_ == nullptr) throw std::bad_alloc();
  }
  ~CipherContext() { EVP_CIPHER_CTX_free(ctx_); }
  CipherContext(const CipherContext&) = delete;
  CipherContext& operator=(const CipherContext&) = delete;
  EVP_CIPHER_CTX* get() const { return ctx_; }

 private:
  EVP_CIPHER_CTX* ctx_;
};

// Shared start of sealing and opening. The order matters: cipher, nonce length, key and nonce,
// then additional data.
void gcm_init(const CipherContext& ctx, bool encrypt, ByteView key, ByteView nonce, ByteView aad) {
  if (nonce.empty() || nonce.size() > kAesGcmMaxNonceSize)
    throw std::invalid_argument("AES-GCM nonce must be 1 to 128 bytes");
  const EVP_CIPHER* cipher = gcm_cipher(key.size());
  openssl_check(EVP_CipherInit_ex(ctx.get(), cipher, nullptr, nullptr, nullptr, encrypt ? 1 : 0),
                "EVP_CipherInit_ex");
  // GCM assumes a 12-byte nonce unless told otherwise, and OpenSSL reads as many nonce bytes as
  // this length says, so it has to be set before the nonce is passed.
  openssl_check(EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_IVLEN, as_int(nonce.size()), nullptr),
                "EVP_CTRL_GCM_SET_IVLEN");
  // The -1 keeps the direction chosen by the first call.
  openssl_check(EVP_CipherInit_ex(ctx.get(), nullptr, nullptr, key.data(), nonce.data(), -1),
                "EVP_CipherInit_ex");
  int written = 0;
  // A null output pointer marks the input as additional data: covered by the tag but not
  // encrypted. It must go in before any of the body.
  if (!aad.empty())
    openssl_check(EVP_CipherUpdate(ctx.get(), nullptr, &written, aad.data(), as_int(aad.size())),
                  "EVP_CipherUpdate(aad)");
}

void check_xchacha(ByteView key, ByteView nonce) {
  ensure_sodium();
  if (key.size() != kXChaChaKeySize) throw std::invalid_argument("XChaCha20-Poly1305 key must be 32 bytes");
  if (nonce.size() != kXChaChaNonceSize)
    throw std::invalid_argument("XChaCha20-Poly1305 nonce must be 24 bytes");
}

}  // namespace

Bytes aes_gcm_seal(ByteView key, ByteView nonce, ByteView aad, ByteView plaintext) {
  CipherContext ctx;
  gcm_init(ctx, true, key, nonce, aad);
  // A 20-byte plaintext gives 36 bytes: the ciphertext at 0 to 19 and the tag from offset 20.
  Bytes out(plaintext.size() + kAeadTagSize);
  int written = 0;
  openssl_check(EVP_CipherUpdate(ctx.get(), out.data(), &written, plaintext.data(),
                                 as_int(plaintext.size())),
                "EVP_CipherUpdate");
  int final_written = 0;
  openssl_check(EVP_CipherFinal_ex(ctx.get(), out.data() + written, &final_written), "EVP_CipherFinal_ex");
  // The tag can be read only once the final call has closed the message.
  openssl_check(EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_GET_TAG, kAeadTagSize,
                                    out.data() + plaintext.size()),
                "EVP_CTRL_GCM_GET_TAG");
  return out;
}

std::optional<SecretBytes> aes_gcm_open(ByteView key, ByteView nonce, ByteView aad, ByteView ciphertext) {
  // Without this check the subtraction below would wrap around. It runs before the key and nonce
  // checks, so a short input gives nothing even when those are wrong.
  if (ciphertext.size() < kAeadTagSize) return std::nullopt;
  const std::size_t body = ciphertext.size() - kAeadTagSize;
  CipherContext ctx;
  gcm_init(ctx, false, key, nonce, aad);
  SecretBytes out(body);
  int written = 0;
  openssl_check(EVP_CipherUpdate(ctx.get(), out.data(), &written, ciphertext.data(), as_int(body)),
                "EVP_CipherUpdate");
  // The expected tag has to be set before the final call, which compares it with the computed one.
  openssl_check(EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_TAG, kAeadTagSize,
                                    const_cast<std::uint8_t*>(ciphertext.data() + body)),
                "EVP_CTRL_GCM_SET_TAG");
  int final_written = 0;
  // Until this succeeds, out holds unverified plaintext; on a mismatch it is dropped and not
  // handed to the caller.
  if (EVP_CipherFinal_ex(ctx.get(), out.data() + written, &final_written) != 1) return std::nullopt;
  return out;
}

void xchacha20poly1305_seal_into(std::span<std::uint8_t> out, ByteView key, ByteView nonce,
                                 ByteView aad, ByteView plaintext) {
  check_xchacha(key, nonce);
  if (out.size() != plaintext.size() + kAeadTagSize) throw std::invalid_argument("seal buffer size");
  unsigned long long written = 0;
  crypto_aead_xchacha20poly1305_ietf_encrypt(out.data(), &written, plaintext.data(), plaintext.size(),
                                             aad.data(), aad.size(), nullptr, nonce.data(), key.data());
}

bool xchacha20poly1305_open_into(std::span<std::uint8_t> out, ByteView key, ByteView nonce,
                                 ByteView aad, ByteView ciphertext) {
  check_xchacha(key, nonce);
  if (ciphertext.size() < kAeadTagSize || out.size() != ciphertext.size() - kAeadTagSize)
    throw std::invalid_argument("open buffer size");
  unsigned long long written = 0;
  return crypto_aead_xchacha20poly1305_ietf_decrypt(out.data(), &written, nullptr, ciphertext.data(),
                                                    ciphertext.size(), aad.data(), aad.size(),
                                                    nonce.data(), key.data()) == 0;
}

Bytes xchacha20poly1305_seal(ByteView key, ByteView nonce, ByteView aad, ByteView plaintext) {
  Bytes out(plaintext.size() + kAeadTagSize);
  xchacha20poly1305_seal_into(out, key, nonce, aad, plaintext);
  return out;
}

std::optional<SecretBytes> xchacha20poly1305_open(ByteView key, ByteView nonce, ByteView aad,
                                                  ByteView ciphertext) {
  // Tested here as well because the _into form throws on a short input, whereas this form reports
  // it as a failed open.
  if (ciphertext.size() < kAeadTagSize) return std::nullopt;
  SecretBytes out(ciphertext.size() - kAeadTagSize);
  if (!xchacha20poly1305_open_into(out.span(), key, nonce, aad, ciphertext)) return std::nullopt;
  return out;
}

}  // namespace velaro::crypto
