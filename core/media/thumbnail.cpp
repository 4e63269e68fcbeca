/*
 * Makes a JPEG preview within a byte budget by decoding, flattening, reducing once and then
 * encoding at falling sizes and qualities until a result fits. All qualities of one size are tried
 * before the next smaller size.
 */
#include "media/thumbnail.h"

#include <algorithm>
#include <array>

#include "base/error.h"
#include "media/image_decoder.h"
#include "media/jpeg_codec.h"
#include "media/resize.h"

namespace velaro::media {
namespace {

constexpr std::size_t kBudget = 16384;
constexpr std::array<std::uint32_t, 7> kSizeSteps = {320, 256, 200, 160, 128, 96, 64};
constexpr std::array<int, 4> kQualitySteps = {80, 65, 50, 35};

std::uint32_t longer_side(const Image& image) { return std::max(image.width, image.height); }

}  // namespace

Thumbnail make_thumbnail(ByteView data) {
  Image picture = decode_image(data);
  // This must come before fit_within, which divides by both sides.
  if (picture.width == 0 || picture.height == 0) throw Error("图片尺寸为 0");
  // Kept now because the result reports the full size, while picture may be moved from below.
  const std::uint32_t width = picture.width, height = picture.height;
  if (picture.channels == 4) picture = flatten_onto_white(picture);

  // One cheap reduction from a large picture; every size step starts from it.
  const std::uint32_t first_step = kSizeSteps.front();
  const Image base = longer_side(picture) > first_step
                         ? box_reduce(picture, fit_within(picture.width, picture.height, first_step))
                         : std::move(picture);
  for (const std::uint32_t step : kSizeSteps) {
    // A base of 100 x 80 is used unscaled down to step 128 and first shrinks at 96, to 96 x 77.
    const Image sized =
        longer_side(base) > step ? triangle_resize(base, fit_within(base.width, base.height, step)) : base;
    for (const int quality : kQualitySteps) {
      Bytes jpeg = encode_jpeg(sized, quality);
      if (jpeg.size() <= kBudget) return Thumbnail{std::move(jpeg), width, height};
    }
  }
  throw Error("缩略图超过 16 KB");
}

}  // namespace velaro::media
