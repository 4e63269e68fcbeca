/*
 * Builds the expected ciphertext independently of the cipher under test: the plaintext is cut into
 * pieces, each is sealed under a nonce made from header, index and last flag, and the results
 * follow the header.
 */
#include "reference_format.h"

#include <algorithm>

#include "crypto/aead.h"

namespace velaro::files::testing {

Bytes chunk_nonce(ByteView header, std::uint32_t index, bool last) {
  Bytes nonce = to_bytes(header);
  for (int shift = 24; shift >= 0; shift -= 8) nonce.push_back(static_cast<std::uint8_t>(index >> shift));
  nonce.push_back(last ? 1 : 0);
  // A 19-byte header fills the nonce exactly, 19 + 4 + 1 = 24; a shorter one is padded with zeros.
  nonce.resize(24, 0);
  return nonce;
}

Bytes reference_ciphertext(ByteView key, ByteView header, const std::vector<Piece>& pieces) {
  Bytes out = to_bytes(header);
  for (std::uint32_t i = 0; i < pieces.size(); ++i)
    append(out, crypto::xchacha20poly1305_seal(key, chunk_nonce(header, i, pieces[i].last),
                                               as_bytes("im/file/v1"), pieces[i].plaintext));
  return out;
}

Bytes reference_ciphertext(ByteView key, ByteView header, ByteView plaintext) {
  std::vector<Piece> pieces;
  std::size_t offset = 0;
  // Runs once even for an empty plaintext, so back() has a piece to flag; 65537 bytes give pieces
  // of 65536 and 1.
  do {
    const std::size_t size = std::min<std::size_t>(65536, plaintext.size() - offset);
    pieces.push_back({to_bytes(plaintext.subspan(offset, size)), false});
    offset += size;
  } while (offset < plaintext.size());
  pieces.back().last = true;
  return reference_ciphertext(key, header, pieces);
}

Bytes pattern(std::size_t size) {
  Bytes bytes(size);
  // i * 131 alone repeats every 256 bytes; the i >> 16 term sets 65536-byte chunks apart, so byte
  // 0 is 0 and byte 65536 is 1.
  for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<std::uint8_t>((i * 131 + (i >> 16)) & 0xff);
  return bytes;
}

}  // namespace velaro::files::testing
