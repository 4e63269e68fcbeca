/*
 * Runs make_thumbnail on encoded pictures and decodes the JPEG it returns to look at the preview.
 * The width and height in the result describe the full upright picture, not the preview, so the
 * two are checked apart. Previews are expected to fit within 320 pixels a side, to stay as small
 * as the picture if it is smaller, and, where it is checked, to take at most 16,384 bytes.
 * Refusals are tested through the message that error_of returns.
 */
#include "media/thumbnail.h"

#include <algorithm>
#include <cmath>
#include <random>

#include <gtest/gtest.h>

#include "support/failure.h"
#include "test_images.h"

namespace velaro::media {
namespace VELARO_FILE_SCOPE {

using testing::painted;
using testing::Pixel;

// The thumbnail itself is dropped; callers compare only the message of the failure.
std::string error_of(const Bytes& data) {
  return velaro::testing::failure_of([&] { make_thumbnail(data); });
}

// A smooth photograph-like picture: gradients with a soft circle.
Image photo(std::uint32_t width, std::uint32_t height) {
  return painted(width, height, 3, [&](std::uint32_t x, std::uint32_t y) {
    // Coordinates run from -0.5 to 0.5 on both axes, so the disc has a radius of about 0.245 of
    // each side and becomes an ellipse when the picture is not square.
    const double dx = double(x) / width - 0.5, dy = double(y) / height - 0.5;
    const auto disc = static_cast<std::uint8_t>(dx * dx + dy * dy < 0.06 ? 80 : 0);
    // The sums stay within a byte: the disc ends near 0.745 of the width, where red is about 149 +
    // 80 = 229.
    return Pixel{static_cast<std::uint8_t>(x * 200 / width + disc),
                                     static_cast<std::uint8_t>(y * 200 / height), static_cast<std::uint8_t>(120 + disc)};
  });
}

// The colour of a thumbnail near (fx, fy), given as fractions of its size.
std::vector<int> colour_at(const Image& image, double fx, double fy) {
  // Scaling by size - 1 keeps a fraction of 1 on the last pixel; the result is cut down, so 0.05
  // of 320 columns is column 15.
  const std::uint8_t* p = image.pixel(static_cast<std::uint32_t>(fx * (image.width - 1)),
                                      static_cast<std::uint32_t>(fy * (image.height - 1)));
  return {p[0], p[1], p[2]};
}

// Compares three channels within a tolerance, since the preview has been through JPEG coding and
// perhaps resizing.
void expect_colour_near(const std::vector<int>& actual, const std::vector<int>& expected, int tolerance,
                        const std::string& what) {
  for (std::size_t i = 0; i < 3; ++i) EXPECT_NEAR(actual[i], expected[i], tolerance) << what << " channel " << i;
}

TEST(MakeThumbnail, APhotographBecomes320By240AndKeepsItsFullSize) {
  const Thumbnail t = make_thumbnail(testing::encode_jpeg(photo(4000, 3000)));
  // The original size is reported although the preview below is only 320 x 240.
  EXPECT_EQ(t.width, 4000u);
  EXPECT_EQ(t.height, 3000u);
  EXPECT_LE(t.jpeg.size(), 16384u);
  const Image preview = testing::decode_jpeg(t.jpeg);
  EXPECT_EQ(preview.width, 320u);
  EXPECT_EQ(preview.height, 240u);
  // Preview pixel (15, 11) covers source pixels near (194, 144), where the gradients are 194 x 200
  // / 4000 and 144 x 200 / 3000, both about 10.
  expect_colour_near(colour_at(preview, 0.05, 0.05), {10, 10, 120}, 12, "top left");
}

TEST(MakeThumbnail, EveryExifOrientationIsAppliedBeforeSizing) {
  // Quadrants: red top left, green top right, blue bottom left, white bottom right.
  const Image quadrants = painted(64, 32, 3, [](std::uint32_t x, std::uint32_t y) {
    if (y < 16) return x < 32 ? Pixel{255, 0, 0} : Pixel{0, 255, 0};
    return x < 32 ? Pixel{0, 0, 255} : Pixel{255, 255, 255};
  });
  // The letters keep the table below readable. Its entry 0 is empty so that an orientation can
  // index it directly. For orientation 6, a clockwise quarter turn, the stored bottom left comes
  // to the top left, which gives B, R, W, G.
  const std::vector<int> R = {255, 0, 0}, G = {0, 255, 0}, B = {0, 0, 255}, W = {255, 255, 255};
  // What shows at the upright picture's top left, top right, bottom left, bottom right.
  const std::vector<std::vector<int>> corners[9] = {
      {}, {R, G, B, W}, {G, R, W, B}, {W, B, G, R}, {B, W, R, G}, {R, B, G, W}, {B, R, W, G}, {W, G, B, R}, {G, W, R, B},
  };
  for (const bool big_endian : {false, true}) {
    for (int orientation = 1; orientation <= 8; ++orientation) {
      const std::string what = "orientation " + std::to_string(orientation) + (big_endian ? " MM" : " II");
      const Thumbnail t =
          make_thumbnail(testing::encode_jpeg(quadrants, 95, testing::exif_tiff(orientation, big_endian)));
      // Orientations 5 to 8 swap the sides, so 64 x 32 is reported as 32 x 64.
      const bool turned = orientation >= 5;
      EXPECT_EQ(t.width, turned ? 32u : 64u) << what;
      EXPECT_EQ(t.height, turned ? 64u : 32u) << what;
      const Image preview = testing::decode_jpeg(t.jpeg);
      // Both sides are under 320, so the preview keeps the upright size. A wrong width stops the
      // test before the colours are sampled.
      ASSERT_EQ(preview.width, t.width) << what;
      const auto& c = corners[orientation];
      // Samples lie a tenth of the way in from the edges, well inside a quadrant. The wide
      // tolerance allows for JPEG loss but still tells the four colours apart.
      expect_colour_near(colour_at(preview, 0.1, 0.1), c[0], 40, what + " top left");
      expect_colour_near(colour_at(preview, 0.9, 0.1), c[1], 40, what + " top right");
      expect_colour_near(colour_at(preview, 0.1, 0.9), c[2], 40, what + " bottom left");
      expect_colour_near(colour_at(preview, 0.9, 0.9), c[3], 40, what + " bottom right");
    }
  }
}

TEST(MakeThumbnail, PngWithAlphaIsLaidOntoWhiteAndNeverEnlarged) {
  // Left half fully transparent black, right half half-transparent black: white and (127, 127, 127).
  const Image rgba = painted(100, 50, 4, [](std::uint32_t x, std::uint32_t) {
    return Pixel{0, 0, 0, static_cast<std::uint8_t>(x < 50 ? 0 : 128)};
  });
  // The encoder writes RGBA here, so the alpha reaches make_thumbnail. JPEG has no alpha, so the
  // blend onto white has to come before the preview is encoded.
  const Thumbnail t = make_thumbnail(testing::encode_png(rgba));
  EXPECT_EQ(t.width, 100u);
  EXPECT_EQ(t.height, 50u);
  const Image preview = testing::decode_jpeg(t.jpeg);
  EXPECT_EQ(preview.width, 100u);
  EXPECT_EQ(preview.height, 50u);
  // These fractions give columns 19 and 79, far from the border at column 50, where JPEG blocks
  // mix both halves.
  expect_colour_near(colour_at(preview, 0.2, 0.5), {255, 255, 255}, 3, "transparent");
  expect_colour_near(colour_at(preview, 0.8, 0.5), {127, 127, 127}, 3, "half transparent");
}

TEST(MakeThumbnail, GifWebpAndBmpInputs) {
  const Image picture = photo(640, 480);
  // Two flat colours, because the GIF encoder accepts only colours from its palette: 200, 30, 30
  // is 0xC81E1E and 30, 30, 200 is 0x1E1EC8.
  const Image flat = painted(400, 100, 3, [](std::uint32_t x, std::uint32_t) {
    return x < 200 ? Pixel{200, 30, 30} : Pixel{30, 30, 200};
  });
  const struct {
    const char* what;
    Bytes file;
    // The first pair is the reported original size, the second the preview's: 400 x 100 shrinks to
    // 320 x 80, while 150 x 90 stays as it is.
    std::uint32_t width, height, thumb_width, thumb_height;
  } cases[] = {
      {"gif", testing::encode_gif(flat, {0xC81E1E, 0x1E1EC8}, std::nullopt, false), 400, 100, 320, 80},
      {"webp lossy", testing::encode_webp_lossy(picture), 640, 480, 320, 240},
      {"webp lossless", testing::encode_webp_lossless(flat), 400, 100, 320, 80},
      {"bmp", testing::encode_bmp24(flat), 400, 100, 320, 80},
      {"small bmp", testing::encode_bmp24(photo(150, 90)), 150, 90, 150, 90},
  };
  for (const auto& c : cases) {
    const Thumbnail t = make_thumbnail(c.file);
    EXPECT_EQ(t.width, c.width) << c.what;
    EXPECT_EQ(t.height, c.height) << c.what;
    EXPECT_LE(t.jpeg.size(), 16384u) << c.what;
    const Image preview = testing::decode_jpeg(t.jpeg);
    EXPECT_EQ(preview.width, c.thumb_width) << c.what;
    EXPECT_EQ(preview.height, c.thumb_height) << c.what;
  }
}

TEST(MakeThumbnail, NoisyPicturesStepDownUntilTheyFitTheBudget) {
  // The seed is fixed and the standard defines this generator's output, so each run sees the same
  // noise.
  std::mt19937 random(7);
  // Random pixels compress badly, and 320 x 320 already fits the side limit, so only the byte
  // budget can force a smaller preview.
  const Image noise = painted(320, 320, 3, [&](std::uint32_t, std::uint32_t) {
    return Pixel{static_cast<std::uint8_t>(random()), static_cast<std::uint8_t>(random()),
                                     static_cast<std::uint8_t>(random())};
  });
  const Thumbnail t = make_thumbnail(testing::encode_png(noise));
  // Stepping down changes the preview alone; the reported size remains that of the source.
  EXPECT_EQ(t.width, 320u);
  EXPECT_EQ(t.height, 320u);
  EXPECT_LE(t.jpeg.size(), 16384u);
  const Image preview = testing::decode_jpeg(t.jpeg);
  const std::uint32_t longer = std::max(preview.width, preview.height);
  EXPECT_LT(longer, 320u);
  // Any of the smaller steps is accepted, because the one that first fits depends on how well the
  // JPEG encoder does.
  EXPECT_TRUE(longer == 256 || longer == 200 || longer == 160 || longer == 128 || longer == 96 || longer == 64)
      << longer;
  EXPECT_EQ(preview.width, preview.height);
}

TEST(MakeThumbnail, ANarrowPictureKeepsOnePixel) {
  // Scaling 1000 to 320 would leave a width of 0.32, which has to be held at 1. Red wraps every
  // 256 rows, which does not matter as only the size is checked.
  const Thumbnail t = make_thumbnail(testing::encode_png(painted(1, 1000, 3, [](std::uint32_t, std::uint32_t y) {
    return Pixel{static_cast<std::uint8_t>(y), 0, 0};
  })));
  const Image preview = testing::decode_jpeg(t.jpeg);
  EXPECT_EQ(preview.width, 1u);
  EXPECT_EQ(preview.height, 320u);
}

// A 32-bit BMP header of the given size without pixels.
Bytes bmp_header_only(std::int32_t width, std::int32_t height) { return testing::encode_bmp(width, height, 32, 0, {}, {}); }

TEST(MakeThumbnail, ZeroSizedPicturesAreRefused) {
  // The same message is expected whichever side is zero.
  EXPECT_EQ(error_of(bmp_header_only(0, 10)), "图片尺寸为 0");
  EXPECT_EQ(error_of(bmp_header_only(10, 0)), "图片尺寸为 0");
}

TEST(MakeThumbnail, PicturesBeyondTheDecodingLimitAreRefusedBeforeAllocation) {
  // 20,000 x 20,000 at four bytes a pixel would need 1.6 GB; the files are tiny.
  Bytes masks;
  // Writes the four masks lowest byte first, 16 bytes in all. They follow the 40-byte header, and
  // with no rows the file ends after 70 bytes.
  for (const std::uint32_t mask : {0xFF0000u, 0xFF00u, 0xFFu, 0xFF000000u})
    for (int i = 0; i < 4; ++i) masks.push_back(static_cast<std::uint8_t>(mask >> (8 * i)));
  const Bytes bitfields = testing::encode_bmp(20000, 20000, 32, 6, masks, {});  // RGBA bit fields

  // A PNG header of 10,000 x 10,000 RGBA (400,000,000 bytes) and no pixel data to speak of.
  Bytes png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  // 0x2710 is 10,000 for both sides, followed by 8 bits a channel and colour type 6, which is
  // RGBA.
  const Bytes ihdr = {0, 0, 0x27, 0x10, 0, 0, 0x27, 0x10, 8, 6, 0, 0, 0};
  // png_chunk supplies valid checksums, so the size in the header is what the decoder has to
  // object to. IDAT holds nothing but the two-byte zlib header.
  for (const Bytes& chunk : {testing::png_chunk("IHDR", ihdr), testing::png_chunk("IDAT", Bytes{0x78, 0x9C}),
                             testing::png_chunk("IEND", {})})
    png.insert(png.end(), chunk.begin(), chunk.end());

  // A JPEG whose frame header says 30,000 x 30,000.
  Bytes jpeg = testing::encode_jpeg(photo(16, 16));
  // Looks for the FF C0 frame header, starting after the two-byte start marker. The bound keeps i
  // + 8, the last byte written, inside the file.
  for (std::size_t i = 2; i + 8 < jpeg.size(); ++i) {
    if (jpeg[i] == 0xFF && jpeg[i + 1] == 0xC0) {
      // Length and precision take the three bytes after the marker, so the height is at i + 5 and
      // the width at i + 7. 0x7530 is 30,000.
      jpeg[i + 5] = 0x75, jpeg[i + 6] = 0x30, jpeg[i + 7] = 0x75, jpeg[i + 8] = 0x30;
      break;
    }
  }

  for (const Bytes& file : {bitfields, png, jpeg}) {
    const std::string error = error_of(file);
    // Finding the prefix at position 0 means that the message starts with it; what follows is left
    // open.
    EXPECT_EQ(error.rfind("图片过大：", 0), 0u) << error;
  }
}

TEST(MakeThumbnail, WhatIsNotAPictureGetsTheDecodersMessage) {
  // Empty input and plain text match no known signature, so both get the same general message.
  EXPECT_EQ(error_of({}), "无法识别的图片格式");
  EXPECT_EQ(error_of(to_bytes(as_bytes("hello, this is text"))), "无法识别的图片格式");
  const Bytes png = testing::encode_png(photo(32, 32));
  const Bytes jpeg = testing::encode_jpeg(photo(32, 32));
  const Bytes gif = testing::encode_gif(painted(8, 8, 3, [](auto, auto) { return Pixel{0, 0, 0}; }),
                                        {0}, std::nullopt, false);
  const Bytes webp = testing::encode_webp_lossy(photo(32, 32));
  // Enough of each file is kept for its format to be recognised, so the failure comes from that
  // decoder. The PNG stops 7 bytes after IHDR, the GIF in the middle of its screen descriptor, and
  // the WebP right after its first chunk header.
  const struct {
    Bytes file;
    const char* prefix;
  } broken[] = {
      {Bytes(png.begin(), png.begin() + 40), "PNG 解码失败："},
      {Bytes(jpeg.begin(), jpeg.begin() + 4), "JPEG 解码失败："},
      {Bytes(gif.begin(), gif.begin() + 8), "GIF 解码失败："},
      {Bytes(webp.begin(), webp.begin() + 20), "WebP 解码失败："},
      {Bytes{'B', 'M', 0, 0}, "BMP 解码失败："},
  };
  for (const auto& b : broken) {
    const std::string error = error_of(b.file);
    // Only the prefix is fixed; the rest of the message may vary with the decoder.
    EXPECT_EQ(error.rfind(b.prefix, 0), 0u) << error;
  }
}

}  // namespace
}  // namespace velaro::media
