#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "base/bytes.h"
#include "crypto/hash.h"
#include "files/chunk_cipher.h"
#include "files/posix_file.h"

namespace velaro::files {

// Opens a chunked ciphertext that arrives in pieces of any size, as a
// download does, into a file. A full chunk is opened as soon as a byte after
// it shows that it is not the last one; the last chunk waits for finish().
// The plaintext goes to a file beside the target that takes the target's
// place only when every chunk and the whole ciphertext's SHA-256 passed; a
// failure, or a decryptor dropped before finish(), leaves no plaintext behind,
// and every later call fails with "文件解密失败".
class ChunkDecryptor {
 public:
  // `header` is the ciphertext's first 16 bytes, which the SHA-256 covers too.
  // Fails like require_file_key for the key and with "写不了文件" for the target.
  ChunkDecryptor(ByteView key, ByteView header, std::unique_ptr<ReplacementFile> target);

  // The ciphertext after the header. Fails with "文件解密失败" for a chunk that
  // does not authenticate, "文件块太多" and "文件不能超过 200 MB".
  void write(ByteView ciphertext);

  // Returns the number of plaintext bytes. Fails with "文件密文太短" or
  // "文件密文不完整" for a cut ciphertext, like write() for the last chunk, and
  // with "文件校验失败，可能已被篡改" for a SHA-256 other than `expected_sha256`.
  std::uint64_t finish(ByteView expected_sha256);

 private:
  template <class Step>
  void dropping_target_on_failure(Step step);
  void write_pieces(ByteView ciphertext);
  void open_last(ByteView expected_sha256);
  void open_chunk(ByteView sealed, bool last);

  ChunkCipher cipher_;
  crypto::Sha256 digest_;
  std::unique_ptr<ReplacementFile> target_;
  Bytes pending_;  // a chunk not known yet to be followed by more
  std::size_t pending_size_ = 0;
  Bytes plain_;
  std::uint64_t index_ = 0;
  std::uint64_t written_ = 0;
};

}  // namespace velaro::files
