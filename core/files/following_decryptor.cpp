/*
 * Feeds a growing ciphertext file to a ChunkDecryptor. Bytes go from read_to() through take(),
 * which first fills the header, then creates the decryptor and passes on the rest; position_
 * carries the progress from call to call.
 */
#include "files/following_decryptor.h"

#include <algorithm>

#include "base/error.h"
#include "files/file_format.h"

namespace velaro::files {

namespace {

constexpr std::size_t kReadBlockSize = 16 * kChunkSize;

}  // namespace

// The comma expression checks the key's length before either file is opened. source_ must be
// declared before target_, whose construction uses it.
FollowingDecryptor::FollowingDecryptor(ByteView key, const std::string& source_path, const std::string& target_path)
    : key_((require_file_key(key), SecretBytes::copy_of(key))),
      source_(source_path),
      target_(std::make_unique<ReplacementFile>(target_path, source_)) {}

void FollowingDecryptor::read_to(std::uint64_t size) {
  while (position_ < size) {
    if (block_.empty()) block_.resize(kReadBlockSize);
    const auto want = static_cast<std::size_t>(std::min<std::uint64_t>(size - position_, block_.size()));
    const auto bytes = std::span(block_).first(want);
    read_unchanged(source_, bytes);
    position_ += want;
    take(bytes);
  }
}

std::uint64_t FollowingDecryptor::finish(std::uint64_t size, ByteView expected_sha256) {
  read_to(size);
  // If the source ended inside the header, position_ is below 16 and this throws before the empty
  // optional is dereferenced.
  if (!decryptor_) require_ciphertext_size(position_);
  return decryptor_->finish(expected_sha256);
}

void FollowingDecryptor::take(ByteView bytes) {
  if (!decryptor_) {
    // The header may come in parts: after 10 bytes, a further 10 give 6 to the header and 4 to the
    // decryptor.
    const std::size_t missing = std::min(kHeaderSize - header_.size(), bytes.size());
    header_.insert(header_.end(), bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(missing));
    bytes = bytes.subspan(missing);
    if (header_.size() < kHeaderSize) return;
    decryptor_.emplace(key_, header_, std::move(target_));
    key_ = SecretBytes();
  }
  decryptor_->write(bytes);
}

}  // namespace velaro::files
