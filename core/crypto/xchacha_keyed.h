#pragma once

#include <cstdint>
#include <memory>
#include <span>

#include "base/bytes.h"
#include "base/secret_bytes.h"

typedef struct evp_cipher_ctx_st EVP_CIPHER_CTX;

namespace velaro::crypto {

inline constexpr std::size_t kXChaChaNoncePrefixSize = 16;
inline constexpr std::size_t kXChaChaNonceSuffixSize = 8;

// XChaCha20-Poly1305 (IETF) for many messages whose 24-byte nonces share their
// first 16 bytes: the HChaCha20 subkey is derived once, and each message is
// ChaCha20-Poly1305 (RFC 8439) under it with the remaining 8 nonce bytes.
// The bytes equal libsodium's; the messages go through OpenSSL's vectorised
// ChaCha20-Poly1305, which is several times faster on long inputs.
class XChaCha20Poly1305Keyed {
 public:
  XChaCha20Poly1305Keyed(ByteView key, ByteView nonce_prefix);
  ~XChaCha20Poly1305Keyed();
  XChaCha20Poly1305Keyed(const XChaCha20Poly1305Keyed&) = delete;
  XChaCha20Poly1305Keyed& operator=(const XChaCha20Poly1305Keyed&) = delete;

  // `out` holds the plaintext and its tag.
  void seal(ByteView nonce_suffix, ByteView aad, ByteView plaintext, std::span<std::uint8_t> out);

  // `out` holds the ciphertext without its tag. False, with `out` zero-filled,
  // when the tag does not verify.
  bool open(ByteView nonce_suffix, ByteView aad, ByteView ciphertext, std::span<std::uint8_t> out);

 private:
  void start(ByteView nonce_suffix, ByteView aad, bool encrypt);

  SecretBytes subkey_;
  EVP_CIPHER_CTX* ctx_;
};

}  // namespace velaro::crypto
