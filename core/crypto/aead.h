#pragma once

#include <cstddef>
#include <optional>
#include <span>

#include "base/bytes.h"
#include "base/secret_bytes.h"

namespace velaro::crypto {

inline constexpr std::size_t kAeadTagSize = 16;
inline constexpr std::size_t kXChaChaKeySize = 32;
inline constexpr std::size_t kXChaChaNonceSize = 24;

inline constexpr std::size_t kAesGcmMaxNonceSize = 128;  // what OpenSSL's GCM accepts

// AES-GCM with a 16-, 24- or 32-byte key, a nonce of 1 to 128 bytes and a
// 16-byte tag appended to the ciphertext.
Bytes aes_gcm_seal(ByteView key, ByteView nonce, ByteView aad, ByteView plaintext);
std::optional<SecretBytes> aes_gcm_open(ByteView key, ByteView nonce, ByteView aad,
                                        ByteView ciphertext);

// XChaCha20-Poly1305 (IETF construction), tag appended.
Bytes xchacha20poly1305_seal(ByteView key, ByteView nonce, ByteView aad, ByteView plaintext);
std::optional<SecretBytes> xchacha20poly1305_open(ByteView key, ByteView nonce, ByteView aad,
                                                  ByteView ciphertext);

// In-place forms for streaming: `out` must hold plaintext + tag (seal) or
// ciphertext - tag (open) bytes. open gives false and leaves `out` zeroed when
// the tag does not verify.
void xchacha20poly1305_seal_into(std::span<std::uint8_t> out, ByteView key, ByteView nonce,
                                 ByteView aad, ByteView plaintext);
bool xchacha20poly1305_open_into(std::span<std::uint8_t> out, ByteView key, ByteView nonce,
                                 ByteView aad, ByteView ciphertext);

}  // namespace velaro::crypto
