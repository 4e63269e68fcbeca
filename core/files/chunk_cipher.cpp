/*
 * Seals and opens the chunks of one file with a nonce suffix made from the chunk's position and
 * last flag. A chunk that was moved, or a file cut after a middle chunk, therefore fails to
 * authenticate.
 */
#include "files/chunk_cipher.h"

#include <array>
#include <stdexcept>

#include "crypto/aead.h"
#include "files/file_format.h"

namespace velaro::files {

namespace {

// Authenticated but not stored: seal() and open() have to use the same text, and changing it makes
// existing files unreadable.
constexpr std::string_view kAssociatedData = "im/file/v1";

// The last 8 bytes of a chunk's 24-byte nonce: the index (big-endian, 32
// bits), the last-chunk flag, three zero bytes.
std::array<std::uint8_t, crypto::kXChaChaNonceSuffixSize> nonce_suffix(std::uint64_t index, bool last) {
  // Index 258 as the last chunk gives 00 00 01 02 01 00 00 00.
  return {static_cast<std::uint8_t>(index >> 24), static_cast<std::uint8_t>(index >> 16),
          static_cast<std::uint8_t>(index >> 8), static_cast<std::uint8_t>(index), last ? std::uint8_t{1} : std::uint8_t{0},
          0, 0, 0};
}


}  // namespace

ChunkCipher::ChunkCipher(ByteView file_key, ByteView header) : cipher_(file_key, header) {
  if (file_key.size() != kFileKeySize || header.size() != kHeaderSize)
    throw std::invalid_argument("chunk cipher needs a 32-byte key and a 16-byte header");
}

void ChunkCipher::seal(std::uint64_t index, bool last, ByteView piece, std::span<std::uint8_t> out) {
  // The limit applies to the plaintext here and to the chunk with its tag in open().
  if (piece.size() > kPieceSize) throw std::invalid_argument("chunk piece too long");
  cipher_.seal(nonce_suffix(index, last), as_bytes(kAssociatedData), piece, out);
}

bool ChunkCipher::open(std::uint64_t index, bool last, ByteView segment, std::span<std::uint8_t> out) {
  if (segment.size() > kChunkSize) throw std::invalid_argument("chunk segment too long");
  return cipher_.open(nonce_suffix(index, last), as_bytes(kAssociatedData), segment, out);
}

}  // namespace velaro::files
