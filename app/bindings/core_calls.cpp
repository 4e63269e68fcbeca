/*
 * Manages the argument memory of a core call from allocation to handover, and formats the failures
 * around it. A buffer is allocated at its final size, filled through writer_, then given away once
 * by handOver().
 */
#include "bindings/core_calls.h"

#include <algorithm>

#include "bindings/stack_trace.h"

namespace velaro::app::detail {
namespace {

// A zero-argument call still hands over a buffer of this many bytes.
constexpr std::size_t kSmallestBuffer = 8;

}  // namespace

ArgumentBuffer::ArgumentBuffer(const LoadedLibrary& core, std::size_t size)
    : core_(core),
      data_(nullptr),
      capacity_(static_cast<std::int32_t>(std::max(size, kSmallestBuffer))),
      writer_({}) {
  // Checked before buffer_new, so a refused size leaves nothing to free.
  if (size > wire::kMaxLength) throw wire::EncodeError("the arguments are too long for the wire");
  data_ = core.bind(wire::exports::buffer_new)(capacity_);
  writer_ = wire::Writer({data_, static_cast<std::size_t>(capacity_)});
}

ArgumentBuffer::~ArgumentBuffer() {
  // Null after handOver(), when the core owns the memory. It also runs when encoding throws, as
  // the public constructor delegates.
  if (data_ != nullptr) core_.bind(wire::exports::buffer_free)(data_, capacity_);
}

ArgumentBuffer::Handover ArgumentBuffer::handOver() {
  // Three argument bytes give capacity 8 and length 3.
  return {std::exchange(data_, nullptr), capacity_, static_cast<std::int32_t>(writer_.position())};
}

std::string hexOf(std::span<const std::uint8_t> bytes) {
  static constexpr char digits[] = "0123456789abcdef";
  std::string hex;
  for (std::uint8_t byte : bytes) {
    // High half first: 0xAB becomes "ab".
    hex += digits[byte >> 4];
    hex += digits[byte & 15];
  }
  return hex;
}

void throwCallStepFailure(const std::exception& failure) {
  throw CorePanicException(
      QStringLiteral("EXECUTE_SYNC_ABORT %1 %2").arg(QString::fromUtf8(failure.what()), stackTrace()));
}

}  // namespace velaro::app::detail
