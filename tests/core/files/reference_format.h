#pragma once

#include <cstdint>
#include <vector>

#include "base/bytes.h"

// The chunked file format rebuilt in the tests, chunk by chunk through
// libsodium's XChaCha20-Poly1305, to hold the cipher's output against.
namespace velaro::files::testing {

struct Piece {
  Bytes plaintext;
  bool last;
};

Bytes chunk_nonce(ByteView header, std::uint32_t index, bool last);

// Header, then each piece sealed with its index and the flag it carries.
Bytes reference_ciphertext(ByteView key, ByteView header, const std::vector<Piece>& pieces);

// The pieces of a plaintext as the format cuts them, the last one flagged.
Bytes reference_ciphertext(ByteView key, ByteView header, ByteView plaintext);

// Bytes that differ from one position to the next.
Bytes pattern(std::size_t size);

}  // namespace velaro::files::testing
