/*
 * Feeds the thumbnail maker with a bitmap built in memory and checks that a JPEG of bounded size
 * comes out, along with the dimensions of the source picture.
 */
#include "api/media/thumbnail.h"

#include <gtest/gtest.h>

#include "base/error.h"
#include "support/failure.h"

namespace velaro::api {
namespace VELARO_FILE_SCOPE {

// A 24-bit BMP of `width` x `height` grey pixels, written by hand.
Bytes grey_bmp(std::uint32_t width, std::uint32_t height) {
  // BMP rows are padded to a multiple of four bytes: a width of 5 needs 15 bytes and takes 16.
  const std::uint32_t stride = (width * 3 + 3) / 4 * 4;
  Bytes b(54 + stride * height, 0x80);
  std::fill(b.begin(), b.begin() + 54, 0);
  const auto put32 = [&](std::size_t at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) b[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
  };
  b[0] = 'B', b[1] = 'M';
  // Pixel data starts at byte 54, after the 14-byte file header and the 40-byte info header.
  put32(10, 54);
  put32(14, 40);
  put32(18, width);
  put32(22, height);
  b[26] = 1, b[28] = 24;
  return b;
}

TEST(MakeThumbnail, GivesAJpegAndTheFullSize) {
  const Thumbnail t = make_thumbnail(grey_bmp(800, 600));
  EXPECT_EQ(t.width, 800u);
  EXPECT_EQ(t.height, 600u);
  ASSERT_GE(t.jpeg.size(), 3u);
  EXPECT_LE(t.jpeg.size(), 16384u);
  // FF D8 FF is how a JPEG stream begins.
  EXPECT_EQ(Bytes(t.jpeg.begin(), t.jpeg.begin() + 3), (Bytes{0xFF, 0xD8, 0xFF}));
}

TEST(MakeThumbnail, ZeroSizeAndNonImages) {
  // A width of 0 leaves just the headers, with no pixel data at all.
  EXPECT_EQ(testing::failure_of([] { make_thumbnail(grey_bmp(0, 5)); }), "图片尺寸为 0");
  EXPECT_THROW(make_thumbnail({}), Error);
}

}  // namespace
}  // namespace velaro::api
