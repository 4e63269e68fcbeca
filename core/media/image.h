#pragma once

#include <cstdint>
#include <vector>

// Decoded pictures: 8-bit samples, rows from the top, channels interleaved.
namespace velaro::media {

struct Image {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  std::uint32_t channels = 3;  // 3: RGB, 4: RGBA
  std::vector<std::uint8_t> pixels;

  std::uint8_t* pixel(std::uint32_t x, std::uint32_t y) {
    return pixels.data() + (static_cast<std::size_t>(y) * width + x) * channels;
  }
  const std::uint8_t* pixel(std::uint32_t x, std::uint32_t y) const {
    return pixels.data() + (static_cast<std::size_t>(y) * width + x) * channels;
  }
};

// The most a decoded picture may take (256 MiB), so that a small hostile file
// cannot make the decoder exhaust memory.
inline constexpr std::uint64_t kMaxDecodedBytes = 268435456;

// A zero-filled picture of the given size. Fails, before anything is
// allocated, when it would need more than kMaxDecodedBytes.
Image allocate_image(std::uint64_t width, std::uint64_t height, std::uint32_t channels);

}  // namespace velaro::media
