#include "files/file_stream.h"

#include <array>

#include "base/error.h"
#include "base/secret_bytes.h"
#include "crypto/hash.h"
#include "crypto/random.h"
#include "files/chunk_cipher.h"
#include "files/file_format.h"
#include "files/posix_file.h"

namespace velaro::files {

namespace {

// Reads that stop short or fail mean the source is not what was sized.
void read_unchanged(InputFile& source, std::span<std::uint8_t> out) {
  try {
    source.read_exact(out);
  } catch (const Error& e) {
    throw Error("文件在读的时候变了", e);
  }
}

}  // namespace

EncryptedFileInfo encrypt_file_to(ByteView key, const std::string& source_path,
                                  const std::string& target_path) {
  std::array<std::uint8_t, kHeaderSize> header;
  crypto::random_fill(header);
  require_file_key(key);

  InputFile source(source_path);
  const std::uint64_t plain_size = source.size();
  require_plain_size(plain_size);
  ReplacementFile target(target_path, source);

  ChunkCipher cipher(key, header);
  crypto::Sha256 digest;
  target.write_all(header);
  digest.update(header);

  Bytes piece(kPieceSize);
  Bytes chunk(kChunkSize);
  const std::uint64_t chunks = chunk_count(plain_size);
  std::uint64_t remaining = plain_size;
  for (std::uint64_t index = 0; index < chunks; ++index) {
    const std::size_t size = static_cast<std::size_t>(std::min<std::uint64_t>(kPieceSize, remaining));
    const auto plain = std::span(piece).first(size);
    const auto sealed = std::span(chunk).first(size + crypto::kAeadTagSize);
    read_unchanged(source, plain);
    cipher.seal(index, index + 1 == chunks, plain, sealed);
    target.write_all(sealed);
    digest.update(sealed);
    remaining -= size;
  }
  std::uint8_t extra = 0;
  if (source.read_some(std::span(&extra, 1)) != 0) throw Error("文件在读的时候变了");

  target.commit();
  return {digest.finish(), ciphertext_size(plain_size), plain_size};
}

std::uint64_t decrypt_file_to(ByteView key, const std::string& source_path, const std::string& target_path,
                              ByteView expected_sha256) {
  require_file_key(key);
  InputFile source(source_path);
  const std::uint64_t size = source.size();
  require_ciphertext_size(size);
  ReplacementFile target(target_path, source);

  std::array<std::uint8_t, kHeaderSize> header;
  source.read_exact(header);
  crypto::Sha256 digest;
  digest.update(header);
  ChunkCipher cipher(key, header);

  Bytes segment_bytes(kChunkSize);
  Bytes plain(kPieceSize);
  std::uint64_t written = 0;
  SegmentWalk walk(size - kHeaderSize);
  while (const auto segment = walk.next()) {
    const auto sealed = std::span(segment_bytes).first(segment->size);
    const auto out = std::span(plain).first(segment->size - crypto::kAeadTagSize);
    read_unchanged(source, sealed);
    digest.update(sealed);
    if (!cipher.open(segment->index, segment->last, sealed, out)) throw Error("文件解密失败");
    require_plain_size(written + out.size());
    target.write_all(out);
    written += out.size();
  }
  if (!constant_time_equal(digest.finish(), expected_sha256)) throw Error("文件校验失败，可能已被篡改");

  target.commit();
  return written;
}

}  // namespace velaro::files
