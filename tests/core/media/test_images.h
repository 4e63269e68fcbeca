#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <optional>
#include <vector>

#include "base/bytes.h"
#include "media/image.h"

// Test pictures, made in the test with the same codec libraries (no binary
// files are kept), and small readers to look at the results.
namespace velaro::media::testing {

// One pixel's channels (the first three for RGB).
using Pixel = std::array<std::uint8_t, 4>;

// A picture filled by `colour(x, y)`, which gives a Pixel.
template <typename Colour>
Image painted(std::uint32_t width, std::uint32_t height, std::uint32_t channels, Colour colour) {
  Image image;
  image.width = width;
  image.height = height;
  image.channels = channels;
  image.pixels.resize(static_cast<std::size_t>(width) * height * channels);
  for (std::uint32_t y = 0; y < height; ++y) {
    for (std::uint32_t x = 0; x < width; ++x) {
      const Pixel c = colour(x, y);
      std::copy_n(c.begin(), channels, image.pixel(x, y));
    }
  }
  return image;
}

// A TIFF block holding only the orientation tag, in either byte order.
Bytes exif_tiff(int orientation, bool big_endian);

Bytes encode_jpeg(const Image& rgb, int quality = 92, std::optional<Bytes> exif_tiff = std::nullopt);
Bytes encode_png(const Image& image, std::optional<Bytes> exif_tiff = std::nullopt);
// A 256-colour GIF of an RGB picture whose colours are all in `palette`;
// palette entry `transparent` (if any) marks see-through pixels.
Bytes encode_gif(const Image& rgb, const std::vector<std::uint32_t>& palette, std::optional<int> transparent,
                 bool interlaced);
Bytes encode_webp_lossless(const Image& image);
Bytes encode_webp_lossy(const Image& rgb);
// Two frames of the given pictures, 100 ms each.
Bytes encode_webp_animation(const Image& first, const Image& second);

// A BMP whose info header is `header` bytes long (40 or more); `extra` (bit
// fields, a palette) starts right after its first 40 bytes, then come the
// rows as given (each already padded to 4 bytes).
Bytes encode_bmp(std::int32_t width, std::int32_t height, std::uint16_t bits, std::uint32_t compression,
                 const Bytes& extra, const std::vector<Bytes>& rows, std::uint32_t header = 40);
// A 24-bit bottom-up BMP of an RGB picture.
Bytes encode_bmp24(const Image& rgb);

// A PNG chunk with its CRC.
Bytes png_chunk(const char* type, const Bytes& body);

// The pixels of a JPEG as RGB.
Image decode_jpeg(const Bytes& jpeg);

}  // namespace velaro::media::testing
