#pragma once

#include <cstdint>

#include "wire/types.h"

// Records of the media functions, fields in wire order.
namespace velaro {

// Result of make_thumbnail: a JPEG of at most 16 KB and the size of the full
// picture (upright, before any reduction).
struct Thumbnail {
  Bytes jpeg;
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  bool operator==(const Thumbnail&) const = default;
};

}  // namespace velaro
