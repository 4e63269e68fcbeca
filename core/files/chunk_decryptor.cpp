/*
 * Decrypts a file that arrives in pieces of any size. write() hashes the ciphertext and opens
 * chunks once more data is known to follow; finish() opens the held-back rest as the last chunk,
 * compares the digest and commits the target. A failure in either call releases the target, and
 * later calls then throw.
 */
#include "files/chunk_decryptor.h"

#include <algorithm>
#include <cstring>

#include "base/error.h"
#include "base/secret_bytes.h"
#include "files/file_format.h"

namespace velaro::files {

namespace {

// Runs as an argument of cipher_'s constructor, so a wrong header size throws this Error before
// ChunkCipher makes its own check.
ByteView checked_header(ByteView key, ByteView header) {
  require_file_key(key);
  if (header.size() != kHeaderSize) throw Error("文件密文太短");
  return header;
}

}  // namespace

ChunkDecryptor::ChunkDecryptor(ByteView key, ByteView header, std::unique_ptr<ReplacementFile> target)
    : cipher_(key, checked_header(key, header)),
      target_(std::move(target)),
      pending_(kChunkSize),
      plain_(kPieceSize) {
  digest_.update(header);
}

template <class Step>
void ChunkDecryptor::dropping_target_on_failure(Step step) {
  // Once a step failed (or finish() ended) the plaintext file is gone.
  if (!target_) throw Error("文件解密失败");
  try {
    step();
  } catch (...) {
    target_.reset();
    throw;
  }
}

void ChunkDecryptor::write(ByteView ciphertext) {
  dropping_target_on_failure([&] { write_pieces(ciphertext); });
}

void ChunkDecryptor::write_pieces(ByteView ciphertext) {
  digest_.update(ciphertext);
  while (!ciphertext.empty()) {
    // A full buffer is opened only when more bytes come, because it might have been the last
    // chunk, which needs the other flag.
    if (pending_size_ == kChunkSize) {
      open_chunk(pending_, false);
      pending_size_ = 0;
    }
    // Strictly greater: with exactly kChunkSize bytes left, the chunk is buffered for finish().
    // After non-empty input, something is thus always pending.
    if (pending_size_ == 0 && ciphertext.size() > kChunkSize) {
      // Whole chunks with more behind them open in place, without a copy.
      open_chunk(ciphertext.first(kChunkSize), false);
      ciphertext = ciphertext.subspan(kChunkSize);
      continue;
    }
    const std::size_t take = std::min(kChunkSize - pending_size_, ciphertext.size());
    std::memcpy(pending_.data() + pending_size_, ciphertext.data(), take);
    pending_size_ += take;
    ciphertext = ciphertext.subspan(take);
  }
}

std::uint64_t ChunkDecryptor::finish(ByteView expected_sha256) {
  dropping_target_on_failure([&] { open_last(expected_sha256); });
  // The target is already committed; clearing it makes a second finish() or a late write() throw.
  target_.reset();
  return written_;
}

void ChunkDecryptor::open_last(ByteView expected_sha256) {
  // Index 0 means that no chunk has been opened yet, so the pending bytes are the whole body.
  if (index_ == 0) require_ciphertext_size(kHeaderSize + pending_size_);
  // Keeps the subtraction in open_chunk() from wrapping around. A rest of just the tag is an empty
  // last piece.
  if (pending_size_ < crypto::kAeadTagSize) throw Error("文件密文不完整");
  open_chunk(ByteView(pending_).first(pending_size_), true);
  pending_size_ = 0;
  // Compared before commit(), so a mismatch leaves the target uncommitted.
  if (!constant_time_equal(digest_.finish(), expected_sha256)) throw Error("文件校验失败，可能已被篡改");
  target_->commit();
}

void ChunkDecryptor::open_chunk(ByteView sealed, bool last) {
  if (index_ > kMaxChunkIndex) throw Error("文件块太多");
  const auto out = std::span(plain_).first(sealed.size() - crypto::kAeadTagSize);
  if (!cipher_.open(index_, last, sealed, out)) throw Error("文件解密失败");
  // Checked with this chunk included, before its plaintext is written.
  require_plain_size(written_ + out.size());
  target_->write_all(out);
  written_ += out.size();
  ++index_;
}

}  // namespace velaro::files
