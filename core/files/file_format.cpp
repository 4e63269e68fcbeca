/*
 * Holds the size arithmetic and limits that sealing and opening share, and cuts a ciphertext body
 * into segments.
 */
#include "files/file_format.h"

#include <algorithm>

#include "base/error.h"
#include "base/error_texts.h"

namespace velaro::files {

std::uint64_t chunk_count(std::uint64_t plain_size) {
  // Rounds up: 65536 bytes give 1 chunk and 65537 give 2, while 0 is lifted to 1.
  return std::max<std::uint64_t>(1, (plain_size + kPieceSize - 1) / kPieceSize);
}

std::uint64_t ciphertext_size(std::uint64_t plain_size) {
  return kHeaderSize + plain_size + crypto::kAeadTagSize * chunk_count(plain_size);
}

void require_file_key(ByteView key) {
  if (key.size() != kFileKeySize) throw Error(texts::wrong_length_32("FileKey", key.size()));
}

void require_plain_size(std::uint64_t plain_size) {
  if (plain_size > kMaxPlainSize) throw Error("文件不能超过 200 MB");
}

void require_ciphertext_size(std::uint64_t ciphertext_size) {
  if (ciphertext_size < kHeaderSize + crypto::kAeadTagSize) throw Error("文件密文太短");
}

std::optional<Segment> SegmentWalk::next() {
  // Without this flag, a call after the last segment would find 0 bytes remaining and throw for a
  // missing tag.
  if (done_) return std::nullopt;
  const std::size_t size = static_cast<std::size_t>(std::min<std::uint64_t>(remaining_, kChunkSize));
  if (size < crypto::kAeadTagSize) throw Error("文件密文不完整");
  if (index_ > kMaxChunkIndex) throw Error("文件块太多");
  // Exactly 65552 remaining bytes form a full last segment.
  const Segment segment{index_, size, remaining_ <= kChunkSize};
  remaining_ -= size;
  ++index_;
  done_ = segment.last;
  return segment;
}

}  // namespace velaro::files
