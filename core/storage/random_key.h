#pragma once

#include <cstddef>

#include "base/secret_bytes.h"

namespace velaro::storage {

inline constexpr std::size_t kRandomKeySize = 32;

// 32 fresh bytes from the operating system. A failing random source is a
// panic ("系统随机数不可用…"), not an error: nothing sensible can go on.
SecretBytes random_key();

}  // namespace velaro::storage
