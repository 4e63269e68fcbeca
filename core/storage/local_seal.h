#pragma once

#include <cstddef>
#include <string_view>

#include "base/bytes.h"
#include "base/secret_bytes.h"
#include "crypto/aead.h"

// Blobs that the application keeps on disk outside the database, sealed under
// the master identity's 32-byte local key and bound to the label of the place
// where they are stored.
namespace velaro::storage {

inline constexpr std::size_t kLocalKeySize = 32;
// Nonce in front, tag behind.
inline constexpr std::size_t kLocalSealOverhead = crypto::kXChaChaNonceSize + crypto::kAeadTagSize;

// nonce (24) || XChaCha20-Poly1305 ciphertext || tag (16), with the label in
// the associated data.
Bytes seal_local(ByteView key, std::string_view label, ByteView plaintext);

// Fails with "本地密文太短" or "解密失败" (wrong key, wrong label, changed blob).
SecretBytes open_local(ByteView key, std::string_view label, ByteView sealed);

}  // namespace velaro::storage
