/*
 * Encrypts many messages under one key and one 16-byte nonce prefix, doing the key setup only
 * once. The constructor turns key and prefix into a subkey and loads it into an OpenSSL
 * ChaCha20-Poly1305 context; each seal or open then calls start with the remaining 8 nonce bytes.
 * The context is shared by all calls on an object, so they must not overlap.
 */
#include "crypto/xchacha_keyed.h"

#include <openssl/evp.h>
#include <sodium.h>

#include <algorithm>
#include <climits>
#include <stdexcept>

#include "crypto/aead.h"
#include "crypto/openssl_check.h"
#include "crypto/sodium_ready.h"

namespace velaro::crypto {

namespace {

constexpr std::size_t kIetfNonceSize = 12;

int keyed_as_int(std::size_t size) {
  if (size > static_cast<std::size_t>(INT_MAX)) throw std::invalid_argument("ChaCha20-Poly1305 input too long");
  return static_cast<int>(size);
}

}  // namespace

// XChaCha20 splits its 24-byte nonce: the first 16 bytes go with the key into HChaCha20, the last
// 8 go into the nonce of each message.
XChaCha20Poly1305Keyed::XChaCha20Poly1305Keyed(ByteView key, ByteView nonce_prefix)
    : subkey_(crypto_core_hchacha20_OUTPUTBYTES), ctx_(EVP_CIPHER_CTX_new()) {
  if (ctx_ == nullptr) throw std::bad_alloc();
  if (key.size() != kXChaChaKeySize || nonce_prefix.size() != kXChaChaNoncePrefixSize) {
    // The destructor does not run for an object whose constructor throws, so the context is freed
    // by hand here and after a failed init.
    EVP_CIPHER_CTX_free(ctx_);
    throw std::invalid_argument("XChaCha20-Poly1305 needs a 32-byte key and a 16-byte nonce prefix");
  }
  ensure_sodium();
  crypto_core_hchacha20(subkey_.data(), nonce_prefix.data(), key.data(), nullptr);
  // Only cipher and key are set; the nonce follows in start.
  if (EVP_CipherInit_ex(ctx_, EVP_chacha20_poly1305(), nullptr, subkey_.data(), nullptr, 1) != 1) {
    EVP_CIPHER_CTX_free(ctx_);
    throw std::runtime_error("EVP_CipherInit_ex(chacha20-poly1305)");
  }
}

// Freeing the context also cleanses its copy of the key schedule.
XChaCha20Poly1305Keyed::~XChaCha20Poly1305Keyed() { EVP_CIPHER_CTX_free(ctx_); }

// Begins a new message. A suffix must not repeat for different messages sealed under the same key
// and prefix, or they would share a keystream.
void XChaCha20Poly1305Keyed::start(ByteView nonce_suffix, ByteView aad, bool encrypt) {
  if (nonce_suffix.size() != kXChaChaNonceSuffixSize) throw std::invalid_argument("nonce suffix must be 8 bytes");
  // The IETF nonce under the subkey: four zero bytes, then the suffix.
  std::uint8_t nonce[kIetfNonceSize] = {};
  std::copy(nonce_suffix.begin(), nonce_suffix.end(), nonce + 4);
  // The null cipher and key keep those already loaded; the new nonce resets the message state,
  // whatever the previous call left behind.
  openssl_check(EVP_CipherInit_ex(ctx_, nullptr, nullptr, nullptr, nonce, encrypt ? 1 : 0), "EVP_CipherInit_ex");
  int written = 0;
  if (!aad.empty())
    openssl_check(EVP_CipherUpdate(ctx_, nullptr, &written, aad.data(), keyed_as_int(aad.size())),
                  "EVP_CipherUpdate(aad)");
}

void XChaCha20Poly1305Keyed::seal(ByteView nonce_suffix, ByteView aad, ByteView plaintext,
                                  std::span<std::uint8_t> out) {
  if (out.size() != plaintext.size() + kAeadTagSize) throw std::invalid_argument("seal buffer size");
  start(nonce_suffix, aad, true);
  int written = 0;
  if (!plaintext.empty())
    openssl_check(EVP_CipherUpdate(ctx_, out.data(), &written, plaintext.data(), keyed_as_int(plaintext.size())),
                  "EVP_CipherUpdate");
  int final_written = 0;
  openssl_check(EVP_CipherFinal_ex(ctx_, out.data() + written, &final_written), "EVP_CipherFinal_ex");
  // The tag is ready only after the final call; it goes right behind the ciphertext, which is as
  // long as the plaintext.
  openssl_check(EVP_CIPHER_CTX_ctrl(ctx_, EVP_CTRL_AEAD_GET_TAG, kAeadTagSize, out.data() + plaintext.size()),
                "EVP_CTRL_AEAD_GET_TAG");
}

// Wrong buffer sizes throw; false means only that the final tag check failed.
bool XChaCha20Poly1305Keyed::open(ByteView nonce_suffix, ByteView aad, ByteView ciphertext,
                                  std::span<std::uint8_t> out) {
  if (ciphertext.size() < kAeadTagSize || out.size() != ciphertext.size() - kAeadTagSize)
    throw std::invalid_argument("open buffer size");
  start(nonce_suffix, aad, false);
  int written = 0;
  if (!out.empty())
    openssl_check(EVP_CipherUpdate(ctx_, out.data(), &written, ciphertext.data(), keyed_as_int(out.size())),
                  "EVP_CipherUpdate");
  // out.size() is the length of the body, so the tag starts there: with 36 bytes of input, at
  // offset 20.
  openssl_check(EVP_CIPHER_CTX_ctrl(ctx_, EVP_CTRL_AEAD_SET_TAG, kAeadTagSize,
                                    const_cast<std::uint8_t*>(ciphertext.data() + out.size())),
                "EVP_CTRL_AEAD_SET_TAG");
  int final_written = 0;
  if (EVP_CipherFinal_ex(ctx_, out.data() + written, &final_written) != 1) {
    // The update above has already written unverified plaintext into the caller's buffer, so it is
    // zeroed before reporting failure.
    std::fill(out.begin(), out.end(), std::uint8_t{0});
    return false;
  }
  return true;
}

}  // namespace velaro::crypto
