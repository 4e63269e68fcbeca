#include "files/file_stream.h"

#include <array>
#include <memory>

#include "base/error.h"
#include "crypto/hash.h"
#include "crypto/random.h"
#include "files/chunk_cipher.h"
#include "files/chunk_decryptor.h"
#include "files/file_format.h"
#include "files/posix_file.h"

namespace velaro::files {

namespace {

// Several chunks a read, fewer system calls.
constexpr std::size_t kReadBlockSize = 4 * kChunkSize;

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
  require_ciphertext_size(source.size());
  auto target = std::make_unique<ReplacementFile>(target_path, source);

  std::array<std::uint8_t, kHeaderSize> header;
  source.read_exact(header);
  ChunkDecryptor decryptor(key, header, std::move(target));
  Bytes block(kReadBlockSize);
  while (const std::size_t got = source.read_some(block)) decryptor.write(std::span(block).first(got));
  return decryptor.finish(expected_sha256);
}

}  // namespace velaro::files
