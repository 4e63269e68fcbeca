#pragma once

#include <cstdint>
#include <vector>

namespace velaro {

// A plain byte string, as it crosses the boundary.
using Bytes = std::vector<std::uint8_t>;

}  // namespace velaro
