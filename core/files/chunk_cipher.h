#pragma once

#include <cstdint>
#include <span>

#include "base/bytes.h"
#include "crypto/xchacha_keyed.h"

namespace velaro::files {

// XChaCha20-Poly1305 for the chunks of one file. All chunks share the header
// as the first 16 nonce bytes, so the subkey is derived once per file; the
// chunk's index and last-chunk flag fill the rest of its nonce.
class ChunkCipher {
 public:
  ChunkCipher(ByteView file_key, ByteView header);

  // `out` holds the piece and its tag.
  void seal(std::uint64_t index, bool last, ByteView piece, std::span<std::uint8_t> out);

  // `out` holds the segment without its tag. False, with `out` zero-filled,
  // when the segment does not authenticate under this index and flag.
  bool open(std::uint64_t index, bool last, ByteView segment, std::span<std::uint8_t> out);

 private:
  crypto::XChaCha20Poly1305Keyed cipher_;
};

}  // namespace velaro::files
