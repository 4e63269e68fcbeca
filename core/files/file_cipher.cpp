/*
 * Seals and opens attachments held wholly in memory. In both directions the 16-byte header comes
 * first and, with the key, sets up a ChunkCipher; the chunks then pass through it in index order,
 * with the final one flagged. Sealing takes its chunk count from the plaintext size, while opening
 * lets SegmentWalk find the boundaries.
 */
#include "files/file_cipher.h"

#include <algorithm>

#include "base/error.h"
#include "crypto/hash.h"
#include "crypto/random.h"
#include "files/chunk_cipher.h"
#include "files/file_format.h"

namespace velaro::files {

namespace {

// The plaintext that a body of this size can hold: a full piece for every
// segment before the last, and the last segment less its tag.
std::size_t plaintext_capacity(std::size_t body_size) {
  // Subtracting one keeps an exactly full body in the last segment: 65552 bytes give 0 segments
  // before it, 65553 give 1. An empty body would wrap around, so the caller checks the size first.
  const std::size_t before_last = (body_size - 1) / kChunkSize;
  const std::size_t last = body_size - before_last * kChunkSize;
  return before_last * kPieceSize + (last > crypto::kAeadTagSize ? last - crypto::kAeadTagSize : 0);
}

}  // namespace

EncryptedFile encrypt_file(ByteView key, ByteView plaintext) {
  require_plain_size(plaintext.size());
  require_file_key(key);

  EncryptedFile file;
  file.ct.resize(ciphertext_size(plaintext.size()));
  const std::span<std::uint8_t> out(file.ct);
  crypto::random_fill(out.first(kHeaderSize));
  ChunkCipher cipher(key, out.first(kHeaderSize));
  crypto::Sha256 digest;
  digest.update(out.first(kHeaderSize));

  const std::uint64_t chunks = chunk_count(plaintext.size());
  std::size_t read = 0;
  std::size_t written = kHeaderSize;
  // An empty plaintext still runs once, with index 0 flagged as last, and yields a chunk that is
  // only a tag.
  for (std::uint64_t index = 0; index < chunks; ++index) {
    const std::size_t piece = std::min(kPieceSize, plaintext.size() - read);
    const auto chunk = out.subspan(written, piece + crypto::kAeadTagSize);
    cipher.seal(index, index + 1 == chunks, plaintext.subspan(read, piece), chunk);
    digest.update(chunk);  // while the chunk is still in the cache
    read += piece;
    written += chunk.size();
  }
  file.ct_sha256 = digest.finish();
  return file;
}

Bytes decrypt_file(ByteView key, ByteView ciphertext) {
  require_file_key(key);
  require_ciphertext_size(ciphertext.size());

  const ByteView body = ciphertext.subspan(kHeaderSize);
  ChunkCipher cipher(key, ciphertext.first(kHeaderSize));
  Bytes plaintext(plaintext_capacity(body.size()));

  SegmentWalk walk(body.size());
  std::size_t read = 0;
  std::size_t written = 0;
  while (const auto segment = walk.next()) {
    const ByteView sealed = body.subspan(read, segment->size);
    const auto out = std::span(plaintext).subspan(written, segment->size - crypto::kAeadTagSize);
    if (!cipher.open(segment->index, segment->last, sealed, out)) {
      // The second attempt only picks the error text; both outcomes throw.
      if (!segment->last && cipher.open(segment->index, true, sealed, out))
        throw Error("文件最后一块之后还有多余数据");
      throw Error("文件解密失败");
    }
    read += segment->size;
    written += out.size();
    require_plain_size(written);
  }
  return plaintext;
}

}  // namespace velaro::files
