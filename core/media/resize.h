#pragma once

#include <cstdint>

#include "media/image.h"

// Scaling and pixel-format steps of the thumbnail maker.
namespace velaro::media {

struct Size {
  std::uint32_t width;
  std::uint32_t height;
  bool operator==(const Size&) const = default;
};

// The size that fits within box x box keeping the aspect ratio:
// r = min(box / w, box / h), (round(w r), round(h r)), each at least 1.
Size fit_within(std::uint32_t width, std::uint32_t height, std::uint32_t box);

// Area-averaging reduction: every output pixel is the mean of the source area
// it covers, edge pixels weighted by their share. For reductions only.
Image box_reduce(const Image& image, Size size);

// Separable resampling with a triangle (bilinear) kernel widened by the
// reduction factor.
Image triangle_resize(const Image& image, Size size);

// Lays an RGBA picture onto white, giving RGB: c' = (c a + 255 (255 - a) + 127) / 255.
Image flatten_onto_white(const Image& rgba);

}  // namespace velaro::media
