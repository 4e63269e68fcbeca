/*
 * Encodes small pictures in memory, decodes them with decode_image and compares size, channel
 * count and pixels with the source. PNG, GIF, WebP and BMP results must match exactly, while JPEG
 * gets a small tolerance. The BMP files are assembled from raw rows, so their expected colours can
 * be worked out by hand. The last test skips the codecs and hands TIFF blocks straight to
 * exif_orientation. kRgba and kRgb are constant pictures shared by the PNG and WebP tests.
 */
#include "media/image_decoder.h"

#include <gtest/gtest.h>

#include "media/exif.h"
#include "support/failure.h"
#include "test_images.h"

namespace velaro::media {
namespace VELARO_FILE_SCOPE {

using testing::painted;
using testing::encode_bmp;
using Pixel = std::vector<std::uint8_t>;

// The vector is as long as the picture has channels, so an RGB pixel never equals an RGBA one,
// even when the colours agree.
Pixel at(const Image& image, std::uint32_t x, std::uint32_t y) {
  return Pixel(image.pixel(x, y), image.pixel(x, y) + image.channels);
}

// Alpha is 60x + y + 1, so it runs from 1 to 243 and differs at each pixel. It must not reach 0:
// lossless WebP may change the colour beneath fully transparent pixels, and the exact comparison
// would then fail.
const Image kRgba = painted(5, 3, 4, [](std::uint32_t x, std::uint32_t y) {
  return testing::Pixel{static_cast<std::uint8_t>(50 * x), static_cast<std::uint8_t>(80 * y), 7, static_cast<std::uint8_t>(60 * x + y + 1)};
});
// Red gives the column and green the row, so a pixel that lands in the wrong place changes the
// result.
const Image kRgb = painted(5, 3, 3, [](std::uint32_t x, std::uint32_t y) {
  return testing::Pixel{static_cast<std::uint8_t>(50 * x), static_cast<std::uint8_t>(80 * y), 200};
});

TEST(DecodePng, KeepsAlphaWhenThePictureHasIt) {
  const Image rgba = decode_image(testing::encode_png(kRgba));
  EXPECT_EQ(rgba.channels, 4u);
  EXPECT_EQ(rgba.pixels, kRgba.pixels);
  const Image rgb = decode_image(testing::encode_png(kRgb));
  EXPECT_EQ(rgb.channels, 3u);
  EXPECT_EQ(rgb.pixels, kRgb.pixels);
}

TEST(DecodePng, AppliesTheOrientationOfItsExifChunk) {
  // Orientation 6 is a quarter turn clockwise: 5 x 3 becomes 3 x 5, and the source pixel (0, 2) =
  // {0, 160, 200} moves to (0, 0).
  const Image turned = decode_image(testing::encode_png(kRgb, testing::exif_tiff(6, false)));
  EXPECT_EQ(turned.width, 3u);
  EXPECT_EQ(turned.height, 5u);
  EXPECT_EQ(at(turned, 0, 0), at(kRgb, 0, 2));  // the bottom left comes to the top left
}

TEST(DecodeGif, TheFirstFrameWithItsTransparentIndex) {
  const std::vector<std::uint32_t> palette = {0xFF0000, 0x00FF00, 0x0000FF};
  // Nineteen rows put several rows into each of the four interlace passes (3, 2, 5 and 9).
  // Neighbouring rows differ, so rows left in file order would be noticed.
  const Image stripes = painted(7, 19, 3, [](std::uint32_t x, std::uint32_t y) {
    return (x + y) % 3 == 0 ? testing::Pixel{255, 0, 0} : (x + y) % 3 == 1 ? testing::Pixel{0, 255, 0}
                                                                          : testing::Pixel{0, 0, 255};
  });
  for (const bool interlaced : {false, true}) {
    // Index 1 is green, so the pixels with (x + y) % 3 == 1 are the see-through ones.
    const Image image = decode_image(testing::encode_gif(stripes, palette, 1, interlaced));
    ASSERT_EQ(image.channels, 4u);
    ASSERT_EQ(image.width, 7u);
    ASSERT_EQ(image.height, 19u);
    for (std::uint32_t y = 0; y < 19; ++y) {
      for (std::uint32_t x = 0; x < 7; ++x) {
        const Pixel p = at(stripes, x, y);
        // A transparent pixel must come out as four zeros, not as the palette's green with alpha
        // 0.
        const Pixel expected = (x + y) % 3 == 1 ? Pixel{0, 0, 0, 0} : Pixel{p[0], p[1], p[2], 255};
        ASSERT_EQ(at(image, x, y), expected) << x << "," << y << (interlaced ? " interlaced" : "");
      }
    }
  }
}

TEST(DecodeWebp, LosslessStillsAndTheFirstFrameOfAnAnimation) {
  const Image rgba = decode_image(testing::encode_webp_lossless(kRgba));
  EXPECT_EQ(rgba.channels, 4u);
  EXPECT_EQ(rgba.pixels, kRgba.pixels);
  const Image rgb = decode_image(testing::encode_webp_lossless(kRgb));
  EXPECT_EQ(rgb.channels, 3u);
  EXPECT_EQ(rgb.pixels, kRgb.pixels);

  // The animation encoder reads four bytes a pixel, so these frames need four channels although
  // they are opaque.
  const Image red = painted(6, 4, 4, [](auto, auto) { return testing::Pixel{255, 0, 0, 255}; });
  const Image blue = painted(6, 4, 4, [](auto, auto) { return testing::Pixel{0, 0, 255, 255}; });
  const Image first = decode_image(testing::encode_webp_animation(red, blue));
  EXPECT_EQ(first.width, 6u);
  EXPECT_EQ(first.height, 4u);
  // Red belongs to the first frame; blue here would mean that the second one had been drawn.
  EXPECT_EQ(at(first, 3, 2), (Pixel{255, 0, 0, 255}));
}

TEST(DecodeJpeg, ColoursSurviveWithinTheCodecsLoss) {
  const Image image =
      decode_image(testing::encode_jpeg(painted(16, 16, 3, [](auto, auto) { return testing::Pixel{40, 160, 220}; })));
  EXPECT_EQ(image.channels, 3u);
  // The picture has a single colour, so one pixel away from the edges stands for the rest; 3
  // levels cover colour conversion and quantisation.
  for (std::size_t i = 0; i < 3; ++i) EXPECT_NEAR(at(image, 8, 8)[i], (Pixel{40, 160, 220})[i], 3);
}

// Lowest byte first, as BMP stores its numbers: 0xFF0000 becomes 00 00 FF 00. It serves for both
// channel masks and 32-bit pixels.
Bytes le32s(std::initializer_list<std::uint32_t> values) {
  Bytes out;
  for (const std::uint32_t v : values)
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
  return out;
}

TEST(DecodeBmp, EveryBitDepthAndRowOrder) {
  const Bytes palette = {10, 20, 30, 0, 200, 150, 100, 0, 1, 2, 3, 0};  // BGRX: (30,20,10) (100,150,200) (3,2,1)
  // Rows are passed in file order. With height 2 the first row given is the bottom one, so {1, 2,
  // 3}, stored blue first, appears at the bottom left as (3, 2, 1); height -2 makes the first row
  // the top one. Plain 32-bit files ignore the fourth byte (99) and give three channels.
  const struct {
    const char* what;
    Bytes file;
    std::uint32_t channels;
    // Packed values are widened to 0..255: five-bit blue 16 gives 16 x 255 / 31 = 131.6, so 132.
    // Palette indices are read from the high bits down: 0x12 is index 1, then 2, and in {0x80,
    // 0x40} only pixels 0 and 9 are set. Index 5 lies past the three palette entries and gives
    // black.
    std::vector<Pixel> top_row, bottom_row;
  } cases[] = {
      {"24-bit, bottom-up", encode_bmp(2, 2, 24, 0, {}, {{1, 2, 3, 4, 5, 6, 0, 0}, {7, 8, 9, 10, 11, 12, 0, 0}}), 3,
       {{9, 8, 7}, {12, 11, 10}}, {{3, 2, 1}, {6, 5, 4}}},
      {"32-bit with alpha bit fields, top-down",
       encode_bmp(2, -2, 32, 3, le32s({0xFF0000, 0xFF00, 0xFF, 0xFF000000}),
           {le32s({0x80FF0000, 0x00000000}), le32s({0xFF0000FF, 0x4000FF00})}, 56),
       4,
       {{255, 0, 0, 128}, {0, 0, 0, 0}}, {{0, 0, 255, 255}, {0, 255, 0, 64}}},
      {"32-bit plain", encode_bmp(1, 1, 32, 0, {}, {{10, 20, 30, 99}}), 3, {{30, 20, 10}}, {{30, 20, 10}}},
      {"16-bit 5-5-5", encode_bmp(2, 1, 16, 0, {}, {{0x00, 0x7C, 0x1F, 0x00}}), 3, {{255, 0, 0}, {0, 0, 255}},
       {{255, 0, 0}, {0, 0, 255}}},
      {"16-bit 5-6-5 bit fields", encode_bmp(2, 1, 16, 3, le32s({0xF800, 0x07E0, 0x001F}), {{0xE0, 0x07, 0x10, 0x00}}), 3,
       {{0, 255, 0}, {0, 0, 132}}, {{0, 255, 0}, {0, 0, 132}}},
      {"8-bit palette", encode_bmp(3, 2, 8, 0, palette, {{2, 1, 0, 0}, {0, 1, 5, 0}}), 3,
       {{30, 20, 10}, {100, 150, 200}, {0, 0, 0}}, {{3, 2, 1}, {100, 150, 200}, {30, 20, 10}}},
      {"4-bit palette", encode_bmp(3, 1, 4, 0, palette, {{0x12, 0x00, 0, 0}}), 3, {{100, 150, 200}, {3, 2, 1}, {30, 20, 10}},
       {{100, 150, 200}, {3, 2, 1}, {30, 20, 10}}},
      {"1-bit palette", encode_bmp(10, 1, 1, 0, palette, {{0x80, 0x40, 0, 0}}), 3,
       {{100, 150, 200}, {30, 20, 10}, {30, 20, 10}, {30, 20, 10}, {30, 20, 10}, {30, 20, 10}, {30, 20, 10},
        {30, 20, 10}, {30, 20, 10}, {100, 150, 200}},
       {}},
  };
  for (const auto& c : cases) {
    const Image image = decode_image(c.file);
    ASSERT_EQ(image.channels, c.channels) << c.what;
    for (std::uint32_t x = 0; x < c.top_row.size(); ++x) EXPECT_EQ(at(image, x, 0), c.top_row[x]) << c.what << " " << x;
    // An empty bottom_row skips this check. In pictures one row high it looks at the same row as
    // the check above.
    for (std::uint32_t x = 0; x < c.bottom_row.size(); ++x)
      EXPECT_EQ(at(image, x, image.height - 1), c.bottom_row[x]) << c.what << " " << x;
  }
}

TEST(DecodeBmp, RefusesWhatItCannotRead) {
  // Each file breaks one thing: one row where two are declared, compression 1, 12 bits a pixel, a
  // negative width (only the height may be negative), and a two-byte palette, shorter than a
  // single four-byte entry.
  const struct {
    Bytes file;
    const char* error;
  } cases[] = {
      {encode_bmp(2, 2, 24, 0, {}, {{1, 2, 3, 4, 5, 6, 0, 0}}), "BMP 解码失败：像素数据不完整"},
      {encode_bmp(2, 2, 8, 1, {}, {}), "BMP 解码失败：不支持的压缩方式 1"},
      {encode_bmp(2, 2, 12, 0, {}, {}), "BMP 解码失败：不支持的位深 12"},
      {encode_bmp(-2, 2, 24, 0, {}, {}), "BMP 解码失败：尺寸无效"},
      {encode_bmp(2, 2, 8, 0, {1, 2}, {{0, 0, 0, 0}, {0, 0, 0, 0}}), "BMP 解码失败：调色板不完整"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(velaro::testing::failure_of([&] { decode_image(c.file); }), c.error);
  }
}

TEST(ExifOrientation, ReadsEitherByteOrderAndFallsBackToUpright) {
  for (int v = 1; v <= 8; ++v) {
    EXPECT_EQ(exif_orientation(testing::exif_tiff(v, false)), v);
    EXPECT_EQ(exif_orientation(testing::exif_tiff(v, true)), v);
  }
  // Exif data in a JPEG segment carries these six bytes ahead of the TIFF block; the reader must
  // accept it with or without them.
  Bytes prefixed = {'E', 'x', 'i', 'f', 0, 0};
  const Bytes tiff = testing::exif_tiff(3, true);
  prefixed.insert(prefixed.end(), tiff.begin(), tiff.end());
  EXPECT_EQ(exif_orientation(prefixed), 3);
  // Valid orientations are 1 to 8, so 9 counts as upright.
  EXPECT_EQ(exif_orientation(testing::exif_tiff(9, false)), 1);
  // The tag's entry covers bytes 10 to 21 and its value starts at 18, so sixteen bytes end before
  // the value.
  EXPECT_EQ(exif_orientation(Bytes(tiff.begin(), tiff.begin() + 16)), 1);
  Bytes wrong_type = testing::exif_tiff(6, false);
  // Byte 12 is the low byte of the entry's type in the little-endian layout.
  wrong_type[12] = 4;  // LONG instead of SHORT
  EXPECT_EQ(exif_orientation(wrong_type), 1);
  EXPECT_EQ(exif_orientation({}), 1);
}

}  // namespace
}  // namespace velaro::media
