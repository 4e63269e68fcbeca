#include "media/orientation.h"

#include <algorithm>

namespace velaro::media {

Image apply_orientation(Image image, int orientation) {
  if (orientation < 2 || orientation > 8) return image;
  const std::uint32_t w = image.width, h = image.height;
  const bool swaps = orientation >= 5;
  Image out;
  out.width = swaps ? h : w;
  out.height = swaps ? w : h;
  out.channels = image.channels;
  out.pixels.resize(image.pixels.size());
  for (std::uint32_t y = 0; y < out.height; ++y) {
    for (std::uint32_t x = 0; x < out.width; ++x) {
      // The source pixel that lands on (x, y) of the upright picture.
      std::uint32_t sx = x, sy = y;
      switch (orientation) {
        case 2: sx = w - 1 - x; break;                  // mirrored
        case 3: sx = w - 1 - x; sy = h - 1 - y; break;  // half turn
        case 4: sy = h - 1 - y; break;                  // mirrored upside down
        case 5: sx = y; sy = x; break;                  // transposed
        case 6: sx = y; sy = h - 1 - x; break;          // needs a quarter turn clockwise
        case 7: sx = w - 1 - y; sy = h - 1 - x; break;  // transversed
        default: sx = w - 1 - y; sy = x; break;         // 8: needs a quarter turn anticlockwise
      }
      std::copy_n(image.pixel(sx, sy), image.channels, out.pixel(x, y));
    }
  }
  return out;
}

}  // namespace velaro::media
