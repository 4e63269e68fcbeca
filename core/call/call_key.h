#pragma once

#include <cstddef>

#include "base/bytes.h"

namespace velaro::call {

inline constexpr std::size_t kCallKeySize = 32;

// "CallKey 长度应为 32 字节，实际 {n}"
void require_call_key(ByteView key);

}  // namespace velaro::call
