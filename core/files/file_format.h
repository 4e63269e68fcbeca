#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>

#include "base/bytes.h"
#include "crypto/aead.h"

// The chunked ciphertext of an attachment: a 16-byte random header, then the
// plaintext in pieces of 64 KiB, each sealed on its own with its index and a
// last-chunk flag in the nonce, so that chunks cannot be reordered, dropped
// or appended.
namespace velaro::files {

inline constexpr std::size_t kFileKeySize = 32;
inline constexpr std::size_t kHeaderSize = 16;
inline constexpr std::size_t kPieceSize = 65536;
inline constexpr std::size_t kChunkSize = kPieceSize + crypto::kAeadTagSize;
inline constexpr std::uint64_t kMaxPlainSize = 209715200;  // 200 MiB, inclusive
inline constexpr std::uint64_t kMaxChunkIndex = 0xFFFFFFFF;

// max(1, ceil(P / 64 KiB)): an empty plaintext is one empty chunk.
std::uint64_t chunk_count(std::uint64_t plain_size);
// 16 + P + 16 per chunk.
std::uint64_t ciphertext_size(std::uint64_t plain_size);

// "FileKey 长度应为 32 字节，实际 {n}"
void require_file_key(ByteView key);
// "文件不能超过 200 MB"
void require_plain_size(std::uint64_t plain_size);
// "文件密文太短" for anything shorter than a header and one tag.
void require_ciphertext_size(std::uint64_t ciphertext_size);

// One chunk of a ciphertext body as the reader sees it.
struct Segment {
  std::uint64_t index;
  std::size_t size;  // ciphertext and tag
  bool last;
};

// Cuts a body (the ciphertext after its header) into segments: each the
// smaller of a full chunk and what remains, the last one where no more than a
// full chunk remains.
class SegmentWalk {
 public:
  explicit SegmentWalk(std::uint64_t body_size) : remaining_(body_size) {}

  // The next segment, or nothing after the last one. Fails with
  // "文件密文不完整" for a segment too short for its tag and "文件块太多"
  // past the last index the nonce can carry.
  std::optional<Segment> next();

 private:
  std::uint64_t remaining_;
  std::uint64_t index_ = 0;
  bool done_ = false;
};

}  // namespace velaro::files
