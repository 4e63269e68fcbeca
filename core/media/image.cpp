/*
 * Makes the zeroed pixel buffer that the decoders write into.
 */
#include "media/image.h"

#include <string>

#include "base/error.h"

namespace velaro::media {

Image allocate_image(std::uint64_t width, std::uint64_t height, std::uint32_t channels) {
  const bool sides_fit = width <= UINT32_MAX && height <= UINT32_MAX;  // then their product fits 64 bits
  const std::uint64_t pixels = sides_fit ? width * height : 0;
  // Dividing the limit, instead of multiplying the pixels, rules out overflow. With 4 channels up
  // to 67,108,864 pixels pass, such as 8192 x 8192. channels must not be 0.
  if (!sides_fit || pixels > kMaxDecodedBytes / channels) {
    throw Error("图片过大：" + std::to_string(width) + " x " + std::to_string(height) + " 像素解码需要超过 " +
                std::to_string(kMaxDecodedBytes) + " 字节的上限");
  }
  Image image;
  image.width = static_cast<std::uint32_t>(width);
  image.height = static_cast<std::uint32_t>(height);
  image.channels = channels;
  image.pixels.assign(pixels * channels, 0);
  return image;
}

}  // namespace velaro::media
