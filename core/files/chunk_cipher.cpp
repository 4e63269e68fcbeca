#include "files/chunk_cipher.h"

#include <openssl/evp.h>
#include <sodium.h>

#include <algorithm>
#include <stdexcept>

#include "crypto/aead.h"
#include "crypto/openssl_check.h"
#include "crypto/sodium_ready.h"
#include "files/file_format.h"

namespace velaro::files {

namespace {

constexpr std::string_view kAssociatedData = "im/file/v1";
constexpr std::size_t kIetfNonceSize = 12;

int as_int(std::size_t size) { return static_cast<int>(size); }  // at most one chunk

}  // namespace

void ChunkCipher::ContextFree::operator()(EVP_CIPHER_CTX* ctx) const { EVP_CIPHER_CTX_free(ctx); }

ChunkCipher::ChunkCipher(ByteView file_key, ByteView header)
    : subkey_(crypto_core_hchacha20_OUTPUTBYTES), ctx_(EVP_CIPHER_CTX_new()) {
  if (!ctx_) throw std::bad_alloc();
  if (file_key.size() != kFileKeySize || header.size() != kHeaderSize)
    throw std::invalid_argument("chunk cipher needs a 32-byte key and a 16-byte header");
  crypto::ensure_sodium();
  crypto_core_hchacha20(subkey_.data(), header.data(), file_key.data(), nullptr);
  crypto::openssl_check(
      EVP_CipherInit_ex(ctx_.get(), EVP_chacha20_poly1305(), nullptr, subkey_.data(), nullptr, 1),
      "EVP_CipherInit_ex(chacha20-poly1305)");
}

void ChunkCipher::start(std::uint64_t index, bool last, bool encrypt) {
  // The last 8 bytes of the 24-byte chunk nonce behind four zero bytes:
  // index (big-endian, 32 bits), flag, three zero bytes.
  std::uint8_t nonce[kIetfNonceSize] = {};
  nonce[4] = static_cast<std::uint8_t>(index >> 24);
  nonce[5] = static_cast<std::uint8_t>(index >> 16);
  nonce[6] = static_cast<std::uint8_t>(index >> 8);
  nonce[7] = static_cast<std::uint8_t>(index);
  nonce[8] = last ? 1 : 0;
  crypto::openssl_check(EVP_CipherInit_ex(ctx_.get(), nullptr, nullptr, nullptr, nonce, encrypt ? 1 : 0),
                        "EVP_CipherInit_ex");
  int written = 0;
  crypto::openssl_check(EVP_CipherUpdate(ctx_.get(), nullptr, &written, as_bytes(kAssociatedData).data(),
                                         as_int(kAssociatedData.size())),
                        "EVP_CipherUpdate(aad)");
}

void ChunkCipher::seal(std::uint64_t index, bool last, ByteView piece, std::span<std::uint8_t> out) {
  if (piece.size() > kPieceSize || out.size() != piece.size() + crypto::kAeadTagSize)
    throw std::invalid_argument("chunk seal buffer size");
  start(index, last, true);
  int written = 0;
  if (!piece.empty())
    crypto::openssl_check(
        EVP_CipherUpdate(ctx_.get(), out.data(), &written, piece.data(), as_int(piece.size())),
        "EVP_CipherUpdate");
  int final_written = 0;
  crypto::openssl_check(EVP_CipherFinal_ex(ctx_.get(), out.data() + written, &final_written),
                        "EVP_CipherFinal_ex");
  crypto::openssl_check(
      EVP_CIPHER_CTX_ctrl(ctx_.get(), EVP_CTRL_AEAD_GET_TAG, crypto::kAeadTagSize, out.data() + piece.size()),
      "EVP_CTRL_AEAD_GET_TAG");
}

bool ChunkCipher::open(std::uint64_t index, bool last, ByteView segment, std::span<std::uint8_t> out) {
  if (segment.size() < crypto::kAeadTagSize || segment.size() > kChunkSize ||
      out.size() != segment.size() - crypto::kAeadTagSize)
    throw std::invalid_argument("chunk open buffer size");
  start(index, last, false);
  int written = 0;
  if (!out.empty())
    crypto::openssl_check(
        EVP_CipherUpdate(ctx_.get(), out.data(), &written, segment.data(), as_int(out.size())),
        "EVP_CipherUpdate");
  crypto::openssl_check(EVP_CIPHER_CTX_ctrl(ctx_.get(), EVP_CTRL_AEAD_SET_TAG, crypto::kAeadTagSize,
                                            const_cast<std::uint8_t*>(segment.data() + out.size())),
                        "EVP_CTRL_AEAD_SET_TAG");
  int final_written = 0;
  if (EVP_CipherFinal_ex(ctx_.get(), out.data() + written, &final_written) != 1) {
    std::fill(out.begin(), out.end(), std::uint8_t{0});
    return false;
  }
  return true;
}

}  // namespace velaro::files
