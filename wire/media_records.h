#pragma once

#include <cstdint>

#include "wire/types.h"

namespace velaro {

// The preview of an image message: a JPEG of at most 16 KB and the size of
// the full picture (upright, before any reduction).
struct Thumbnail {
  Bytes jpeg;
  std::uint32_t width = 0;
  std::uint32_t height = 0;

  bool operator==(const Thumbnail&) const = default;
};

}  // namespace velaro
