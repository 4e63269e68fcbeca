/*
 * Seals or opens an attachment from one path to another. Sealing reads, seals, writes and hashes
 * one chunk at a time into a ReplacementFile, and commits it after the source has proved unchanged
 * in length. Opening hands the source to a FollowingDecryptor and finishes at its present size in
 * one go.
 */
#include "files/file_stream.h"

#include <array>

#include "base/error.h"
#include "crypto/hash.h"
#include "crypto/random.h"
#include "files/chunk_cipher.h"
#include "files/file_format.h"
#include "files/following_decryptor.h"
#include "files/posix_file.h"

namespace velaro::files {

EncryptedFileInfo encrypt_file_to(ByteView key, const std::string& source_path,
                                  const std::string& target_path) {
  std::array<std::uint8_t, kHeaderSize> header;
  crypto::random_fill(header);
  require_file_key(key);

  InputFile source(source_path);
  const std::uint64_t plain_size = source.size();
  require_plain_size(plain_size);
  // Taking the open source as well lets the constructor refuse a target that is the same file
  // under another name.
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
  // The loop reads exactly plain_size bytes, so only a read past that point reveals a source that
  // grew. It has to come before commit(), while a throw still leaves the old target in place.
  std::uint8_t extra = 0;
  if (source.read_some(std::span(&extra, 1)) != 0) throw Error("文件在读的时候变了");

  target.commit();
  return {digest.finish(), ciphertext_size(plain_size), plain_size};
}

std::uint64_t decrypt_file_to(ByteView key, const std::string& source_path, const std::string& target_path,
                              ByteView expected_sha256) {
  FollowingDecryptor decryptor(key, source_path, target_path);
  const std::uint64_t size = decryptor.source_size();
  require_ciphertext_size(size);
  return decryptor.finish(size, expected_sha256);
}

}  // namespace velaro::files
