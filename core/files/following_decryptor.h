#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "base/bytes.h"
#include "base/secret_bytes.h"
#include "files/chunk_decryptor.h"
#include "files/posix_file.h"

namespace velaro::files {

// Opens a ciphertext file while something else still writes it, as a
// download does: the writer says how long the file is by now and hands over
// no bytes, and the decryptor reads up to there on its own thread. The
// source is opened at once and read through
// that descriptor, so a rename of the finished file does not disturb it.
// Fails and cleans up as ChunkDecryptor does.
class FollowingDecryptor {
 public:
  // Fails with "读不了文件" for the source and "写不了文件" for the target.
  FollowingDecryptor(ByteView key, const std::string& source_path, const std::string& target_path);

  // Reads what the source holds up to `size` bytes. Fails with "文件在读的时候变了"
  // when it holds less.
  void read_to(std::uint64_t size);

  // Reads up to `size`, the source's final length, and finishes.
  std::uint64_t finish(std::uint64_t size, ByteView expected_sha256);

  // The size that the file system reports for the source now.
  std::uint64_t source_size() const { return source_.size(); }

 private:
  void take(ByteView bytes);

  SecretBytes key_;  // until the header has come
  InputFile source_;
  std::unique_ptr<ReplacementFile> target_;  // until the decryptor takes it
  Bytes header_;
  std::optional<ChunkDecryptor> decryptor_;
  Bytes block_;
  std::uint64_t position_ = 0;
};

}  // namespace velaro::files
