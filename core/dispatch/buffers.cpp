/*
 * Allocates, resizes and frees the byte buffers that pass between the app and the core, with
 * allocate and free_buffer underneath everything else. Zero lengths share one static address,
 * which free_buffer recognises and leaves alone. A ResultMessage owns its memory until
 * into_sync_result or into_posted gives it up; the first kind comes back through free_sync_result,
 * the second through the release function that goes out with the bytes.
 */
#include "dispatch/buffers.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <utility>

#include "base/secret_bytes.h"
#include "dispatch/fatal.h"

namespace velaro::dispatch {
namespace {

// The address of every empty allocation: never read, never freed.
std::uint8_t empty_allocation[1];

std::uint8_t* allocate(std::size_t length) {
  if (length == 0) return empty_allocation;
  auto* data = static_cast<std::uint8_t*>(std::calloc(length, 1));
  if (data == nullptr) fatal("out of memory");
  return data;
}

// The posted bytes carry a function pointer but no wipe flag, so there is one release function for
// each case and into_posted picks between them.
void release_posted(std::uint8_t* data, std::int64_t length) {
  free_buffer(data, static_cast<std::size_t>(length), false);
}

void release_posted_secret(std::uint8_t* data, std::int64_t length) {
  free_buffer(data, static_cast<std::size_t>(length), true);
}

}  // namespace

std::uint8_t* allocate_buffer(std::int32_t length) {
  if (length < 0) fatal("negative buffer length");
  return allocate(static_cast<std::size_t>(length));
}

std::uint8_t* resize_buffer(std::uint8_t* data, std::int32_t old_length, std::int32_t new_length) {
  if (old_length < 0 || new_length < 0) fatal("negative buffer length");
  std::uint8_t* resized = allocate(static_cast<std::size_t>(new_length));
  // Growing from 16 to 64 bytes copies 16 and leaves 48 zero; shrinking from 64 to 16 copies 16 as
  // well. The copy has to come before the free, which zero-fills the old memory.
  std::memcpy(resized, data, static_cast<std::size_t>(std::min(old_length, new_length)));
  free_buffer(data, static_cast<std::size_t>(old_length), true);
  return resized;
}

void free_buffer(std::uint8_t* data, std::size_t length, bool wipe) {
  // Moved-from and released owners hold null with length 0, so they end here too.
  if (length == 0 || data == empty_allocation) return;
  if (wipe) secure_wipe(data, length);
  std::free(data);
}

ArgumentBuffer::ArgumentBuffer(std::uint8_t* data, std::int32_t capacity, std::int32_t length,
                               bool holds_secrets)
    : data_(data), holds_secrets_(holds_secrets) {
  if (capacity < 0 || length < 0) fatal("negative argument buffer length");
  capacity_ = static_cast<std::size_t>(capacity);
  length_ = static_cast<std::size_t>(length);
}

void ArgumentBuffer::release() {
  // The exchanges make a second call do nothing: read_arguments releases early and the destructor
  // releases again. Capacity, not length, is wiped, so the unused tail is covered.
  free_buffer(std::exchange(data_, nullptr), std::exchange(capacity_, 0), holds_secrets_);
}

ResultMessage::ResultMessage(ActionCode code, std::size_t payload_size, bool holds_secrets)
    : holds_secrets_(holds_secrets) {
  // The action code takes one byte of the message, so a payload of exactly kMaxLength would
  // already be one byte over.
  if (payload_size >= wire::kMaxLength) throw wire::EncodeError("result too long for the wire");
  length_ = payload_size + 1;
  data_ = allocate(length_);
  data_[0] = static_cast<std::uint8_t>(code);
}

ResultMessage::ResultMessage(ResultMessage&& other) noexcept
    : data_(std::exchange(other.data_, nullptr)),
      length_(std::exchange(other.length_, 0)),
      holds_secrets_(other.holds_secrets_) {}

ResultMessage& ResultMessage::operator=(ResultMessage&& other) noexcept {
  // Without this test a self-move would free the memory and then keep pointing at it. The old
  // memory is freed under its own secrecy flag, before the flag is overwritten.
  if (this != &other) {
    free_buffer(data_, length_, holds_secrets_);
    data_ = std::exchange(other.data_, nullptr);
    length_ = std::exchange(other.length_, 0);
    holds_secrets_ = other.holds_secrets_;
  }
  return *this;
}

ResultMessage::~ResultMessage() { free_buffer(data_, length_, holds_secrets_); }

CoreSyncResult ResultMessage::into_sync_result() && {
  // An empty message has no action code; it leaves as length 0 with a non-null address, which
  // free_sync_result ignores.
  if (length_ == 0) return {empty_allocation, 0};
  CoreSyncResult result{std::exchange(data_, nullptr), static_cast<std::int32_t>(length_)};
  length_ = 0;
  return result;
}

CorePostedBytes ResultMessage::into_posted() && {
  // The length and flag are read before the members are cleared; clearing them keeps the
  // destructor from freeing what the receiver now owns.
  CorePostedBytes posted{static_cast<std::int64_t>(length_), data_ ? data_ : empty_allocation,
                         holds_secrets_ ? release_posted_secret : release_posted};
  data_ = nullptr;
  length_ = 0;
  return posted;
}

void free_sync_result(CoreSyncResult result) {
  // The result is only a pointer and a length, with no word on secrecy, so it is wiped in every
  // case.
  if (result.length > 0) free_buffer(result.data, static_cast<std::size_t>(result.length), true);
}

}  // namespace velaro::dispatch
