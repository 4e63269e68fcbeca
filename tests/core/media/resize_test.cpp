/*
 * Checks the size calculation, both shrinking filters, the blend onto white and the orientation
 * step on pictures small enough to work out by hand. Most use grey pixels, built by grey and read
 * back through first_channel, so that a result reads as a plain list of numbers.
 */
#include "media/resize.h"

#include <gtest/gtest.h>

#include "media/orientation.h"
#include "test_images.h"

namespace velaro::media {
namespace VELARO_FILE_SCOPE {

using testing::painted;

// Values run row by row and must number width x height; each is written to three equal channels.
Image grey(std::uint32_t width, std::uint32_t height, std::vector<std::uint8_t> values) {
  Image image;
  image.width = width;
  image.height = height;
  image.channels = 3;
  for (const std::uint8_t v : values) image.pixels.insert(image.pixels.end(), {v, v, v});
  return image;
}

// Steps by the channel count, so one value comes back per pixel whatever the format.
std::vector<std::uint8_t> first_channel(const Image& image) {
  std::vector<std::uint8_t> out;
  for (std::size_t i = 0; i < image.pixels.size(); i += image.channels) out.push_back(image.pixels[i]);
  return out;
}

TEST(FitWithin, KeepsTheAspectRatioAndAtLeastOnePixel) {
  // The longer side becomes the limit and the other follows: 3000 x 320 / 4000 = 240. For 1 x 1000
  // the width would be 0.064, which is raised to 1.
  EXPECT_EQ(fit_within(4000, 3000, 320), (Size{320, 240}));
  EXPECT_EQ(fit_within(100, 50, 96), (Size{96, 48}));
  EXPECT_EQ(fit_within(1, 1000, 64), (Size{1, 64}));
  EXPECT_EQ(fit_within(320, 213, 160), (Size{160, 107}));  // 106.5 rounds up
  EXPECT_EQ(fit_within(3000, 4000, 320), (Size{240, 320}));
}

TEST(BoxReduce, AveragesTheAreaEachPixelCovers) {
  const Image four = grey(4, 4, {0, 10, 20, 30, 40, 50, 60, 70, 80, 90, 100, 110, 120, 130, 140, 150});
  // Each output is the mean of a 2 x 2 block: (0 + 10 + 40 + 50) / 4 = 25.
  EXPECT_EQ(first_channel(box_reduce(four, {2, 2})), (std::vector<std::uint8_t>{25, 45, 105, 125}));
  // Three to two: each output covers one and a half pixels.
  const Image three = grey(3, 1, {0, 90, 180});
  // The middle pixel is split between both outputs: (0 + 90 / 2) / 1.5 = 30 and (90 / 2 + 180) /
  // 1.5 = 150.
  EXPECT_EQ(first_channel(box_reduce(three, {2, 1})), (std::vector<std::uint8_t>{30, 150}));
}

TEST(TriangleResize, UniformStaysUniformAndHalvingBlendsNeighbours) {
  // The scale is 2.5, so the kernel falls differently on neighbouring outputs. Weights that did
  // not add up to one would shift the flat colour.
  const Image flat = painted(50, 30, 3, [](auto, auto) { return testing::Pixel{10, 100, 250}; });
  const Image small = triangle_resize(flat, {20, 12});
  EXPECT_EQ(small.width, 20u);
  EXPECT_EQ(small.height, 12u);
  for (std::size_t i = 0; i < small.pixels.size(); i += 3)
    ASSERT_EQ(std::vector<std::uint8_t>(small.pixels.begin() + i, small.pixels.begin() + i + 3),
              (std::vector<std::uint8_t>{10, 100, 250}));
  // 4 -> 2: centres at 1 and 3, kernel half-width 2, cut at the edges:
  // (0 x 3/4 + 40 x 3/4 + 80 x 1/4) / 1.75 = 28.6 and (40 x 1/4 + 80 x 3/4 + 120 x 3/4) / 1.75 = 91.4.
  const Image row = grey(4, 1, {0, 40, 80, 120});
  EXPECT_EQ(first_channel(triangle_resize(row, {2, 1})), (std::vector<std::uint8_t>{29, 91}));
}

TEST(FlattenOntoWhite, BlendsEachChannelWithItsAlpha) {
  Image rgba;
  rgba.width = 4;
  rgba.height = 1;
  rgba.channels = 4;
  // Alpha 0 gives white whatever the colour, and 255 leaves the colour alone. For 100 at alpha 64:
  // (6400 + 48705 + 127) / 255 = 216.
  rgba.pixels = {0, 0, 0, 128, 200, 100, 50, 0, 10, 20, 30, 255, 255, 0, 100, 64};
  const Image rgb = flatten_onto_white(rgba);
  EXPECT_EQ(rgb.channels, 3u);
  // (c a + 255 (255 - a) + 127) / 255, by hand.
  EXPECT_EQ(rgb.pixels, (std::vector<std::uint8_t>{127, 127, 127, 255, 255, 255, 10, 20, 30, 255, 191, 216}));
}

TEST(ApplyOrientation, EachOfTheEightTurnsAndMirrors) {
  // a b c
  // d e f
  const Image source = grey(3, 2, {'a', 'b', 'c', 'd', 'e', 'f'});
  // Pixels are listed row by row, so the width gives the shape: orientation 6 with width 2 reads
  // da, eb, fc, a clockwise quarter turn. Orientations 0 and 9 lie outside 1 to 8 and must leave
  // the picture as it was.
  const struct {
    int orientation;
    std::uint32_t width;
    std::string pixels;
  } cases[] = {
      {1, 3, "abcdef"}, {2, 3, "cbafed"}, {3, 3, "fedcba"}, {4, 3, "defabc"},
      {5, 2, "adbecf"}, {6, 2, "daebfc"}, {7, 2, "fcebda"}, {8, 2, "cfbead"},
      {0, 3, "abcdef"}, {9, 3, "abcdef"},
  };
  for (const auto& c : cases) {
    const Image turned = apply_orientation(source, c.orientation);
    EXPECT_EQ(turned.width, c.width) << c.orientation;
    const std::vector<std::uint8_t> got = first_channel(turned);
    EXPECT_EQ(std::string(got.begin(), got.end()), c.pixels) << c.orientation;
  }
}

}  // namespace
}  // namespace velaro::media
