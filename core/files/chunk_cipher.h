#pragma once

#include <cstdint>
#include <memory>
#include <span>

#include "base/bytes.h"
#include "base/secret_bytes.h"

typedef struct evp_cipher_ctx_st EVP_CIPHER_CTX;

namespace velaro::files {

// XChaCha20-Poly1305 for the chunks of one file. All chunks share the header
// as the first 16 nonce bytes, so the HChaCha20 subkey is derived once per
// file; each chunk then is ChaCha20-Poly1305 (RFC 8439) under the subkey with
// the chunk's index and last-chunk flag in the nonce. The chunks go through
// OpenSSL, whose vectorised ChaCha20-Poly1305 is several times faster than
// libsodium's here; the bytes are the same.
class ChunkCipher {
 public:
  ChunkCipher(ByteView file_key, ByteView header);

  // `out` holds the piece and its tag.
  void seal(std::uint64_t index, bool last, ByteView piece, std::span<std::uint8_t> out);

  // `out` holds the segment without its tag. False, with `out` zero-filled,
  // when the segment does not authenticate under this index and flag.
  bool open(std::uint64_t index, bool last, ByteView segment, std::span<std::uint8_t> out);

 private:
  void start(std::uint64_t index, bool last, bool encrypt);

  struct ContextFree {
    void operator()(EVP_CIPHER_CTX* ctx) const;  // also cleanses the key schedule
  };

  SecretBytes subkey_;
  std::unique_ptr<EVP_CIPHER_CTX, ContextFree> ctx_;
};

}  // namespace velaro::files
