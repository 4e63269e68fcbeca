#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "wire/codec.h"
#include "wire/entry_points.h"

// The memory that crosses the boundary: argument buffers, which the core
// allocates for the app and takes back with the call, and result messages.
// Freed memory is zero-filled where it may have held a secret.
namespace velaro::dispatch {

// A new buffer of zero bytes; length 0 gives a non-null address that owns
// nothing. A negative length ends the process.
std::uint8_t* allocate_buffer(std::int32_t length);
// The same buffer at a new length, its first bytes kept; the old memory is
// zero-filled and freed, since it may hold an argument already written.
std::uint8_t* resize_buffer(std::uint8_t* data, std::int32_t old_length, std::int32_t new_length);
void free_buffer(std::uint8_t* data, std::size_t length, bool wipe);

// The argument buffer of one call, owned by the core from the dispatcher call
// on and freed once its arguments are read, also when reading them fails.
class ArgumentBuffer {
 public:
  ArgumentBuffer(std::uint8_t* data, std::int32_t capacity, std::int32_t length, bool holds_secrets);
  ArgumentBuffer(const ArgumentBuffer&) = delete;
  ArgumentBuffer& operator=(const ArgumentBuffer&) = delete;
  ~ArgumentBuffer() { release(); }

  wire::Reader reader() const { return wire::Reader({data_, capacity_}, length_); }
  void release();

 private:
  std::uint8_t* data_;
  std::size_t capacity_;
  std::size_t length_;
  bool holds_secrets_;
};

enum class ActionCode : std::uint8_t { ok = 0, error = 1, panic = 3 };

// One encoded result: the action code and its payload, in memory of exactly
// its length. A message that may hold secrets is zero-filled when freed.
class ResultMessage {
 public:
  ResultMessage() = default;  // the empty message: no action code at all
  ResultMessage(ActionCode code, std::size_t payload_size, bool holds_secrets);
  ResultMessage(ResultMessage&& other) noexcept;
  ResultMessage& operator=(ResultMessage&& other) noexcept;
  ~ResultMessage();

  // The bytes after the action code.
  std::span<std::uint8_t> payload() { return {data_ + 1, length_ - 1}; }
  std::span<const std::uint8_t> bytes() const { return {data_, length_}; }

  CoreSyncResult into_sync_result() &&;
  CorePostedBytes into_posted() &&;

 private:
  std::uint8_t* data_ = nullptr;
  std::size_t length_ = 0;
  bool holds_secrets_ = false;
};

// Frees a synchronous result; the app may have read secrets from it.
void free_sync_result(CoreSyncResult result);

}  // namespace velaro::dispatch
