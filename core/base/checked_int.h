#pragma once

#include <cstdint>
#include <limits>
#include <string_view>

#include "base/error.h"
#include "base/error_texts.h"

namespace velaro {

// A signed API value that must not be negative, as an unsigned one.
inline std::uint64_t require_non_negative(std::int64_t value, std::string_view item) {
  if (value < 0) throw Error(texts::must_not_be_negative(item));
  return static_cast<std::uint64_t>(value);
}

// An unsigned value read from the wire that an API record carries as signed.
inline std::int64_t require_signed_range(std::uint64_t value, std::string_view item) {
  if (value > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()))
    throw Error(texts::out_of_range(item));
  return static_cast<std::int64_t>(value);
}

}  // namespace velaro
