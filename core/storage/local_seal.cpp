/*
 * Seals small blobs under a local key and opens them again, with a random nonce stored in front of
 * each ciphertext. Both directions check the key length first and build the associated data from
 * the label in the same way, so a blob opens only under the label it was sealed with.
 */
#include "storage/local_seal.h"

#include <string>

#include "base/error.h"
#include "base/error_texts.h"
#include "crypto/aead.h"
#include "crypto/random.h"

namespace velaro::storage {

namespace {

void require_local_key(ByteView key) {
  if (key.size() != kLocalKeySize) throw Error(texts::wrong_length_32("本地密钥", key.size()));
}

// The prefix enters the authentication tag along with the label, so altering it makes stored blobs
// fail to open.
std::string associated_data(std::string_view label) {
  std::string aad = "im/local/v1\n";
  aad += label;
  return aad;
}

}  // namespace

Bytes seal_local(ByteView key, std::string_view label, ByteView plaintext) {
  require_local_key(key);
  // Allocates the final size once, then fills the nonce and the ciphertext in place; 10 bytes of
  // plaintext need 24 + 10 + 16 = 50.
  Bytes sealed(crypto::kXChaChaNonceSize + plaintext.size() + crypto::kAeadTagSize);
  const std::span<std::uint8_t> nonce(sealed.data(), crypto::kXChaChaNonceSize);
  crypto::random_fill(nonce);
  // The temporary string from associated_data lives until this whole call ends, so its bytes stay
  // valid while sealing.
  crypto::xchacha20poly1305_seal_into(std::span(sealed).subspan(crypto::kXChaChaNonceSize), key, nonce,
                                      as_bytes(associated_data(label)), plaintext);
  return sealed;
}

SecretBytes open_local(ByteView key, std::string_view label, ByteView sealed) {
  require_local_key(key);
  // At least 40 bytes must be present, or the split after the nonce could run out of range.
  if (sealed.size() < kLocalSealOverhead) throw Error("本地密文太短");
  auto plaintext = crypto::xchacha20poly1305_open(key, sealed.first(crypto::kXChaChaNonceSize),
                                                  as_bytes(associated_data(label)),
                                                  sealed.subspan(crypto::kXChaChaNonceSize));
  if (!plaintext) throw Error("解密失败");
  return std::move(*plaintext);
}

}  // namespace velaro::storage
