#pragma once

#include <cstdint>

namespace velaro::messaging {

// A signed API time in an unsigned protocol-buffer field: a negative one is
// written as 0, so it is left out.
inline std::uint64_t zero_if_negative(std::int64_t value) {
  return value < 0 ? 0 : static_cast<std::uint64_t>(value);
}

}  // namespace velaro::messaging
