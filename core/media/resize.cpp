/*
 * Scales pictures in two separable steps: a list of weighted source samples is made for every
 * output column and row, and resample applies both lists. box_reduce and triangle_resize differ
 * only in how the weights are made. Source and target sides must not be 0, because the scales
 * divide by them. flatten_onto_white works apart from this and only drops the alpha channel.
 */
#include "media/resize.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace velaro::media {
namespace {

// The source samples one output coordinate reads, with their weights.
struct Taps {
  // weights[k] belongs to source sample first + k.
  std::uint32_t first = 0;
  std::vector<float> weights;
};

// Area coverage: output i covers [i s, (i + 1) s) of the source, s = src / dst.
std::vector<Taps> box_taps(std::uint32_t src, std::uint32_t dst) {
  const double scale = double(src) / dst;
  std::vector<Taps> taps(dst);
  for (std::uint32_t i = 0; i < dst; ++i) {
    // Reducing 5 samples to 2 gives s = 2.5: output 0 reads samples 0 to 2 with weights 0.4, 0.4,
    // 0.2, and output 1 reads 2 to 4 with 0.2, 0.4, 0.4. Each share is divided by the covered
    // length, so the weights add up to 1.
    const double begin = i * scale, end = std::min(double(src), (i + 1) * scale);
    const auto first = static_cast<std::uint32_t>(begin);
    const auto last = std::min(src, static_cast<std::uint32_t>(std::ceil(end)));
    taps[i].first = first;
    for (std::uint32_t k = first; k < last; ++k) {
      const double covered = std::min(end, k + 1.0) - std::max(begin, double(k));
      taps[i].weights.push_back(static_cast<float>(covered / (end - begin)));
    }
  }
  return taps;
}

// Triangle kernel of half-width max(1, s) around each output centre, normalised.
std::vector<Taps> triangle_taps(std::uint32_t src, std::uint32_t dst) {
  const double scale = double(src) / dst;
  const double support = std::max(1.0, scale);
  std::vector<Taps> taps(dst);
  for (std::uint32_t i = 0; i < dst; ++i) {
    // Reducing 4 samples to 2 puts the first centre at 1 with a half-width of 2. Samples 0 to 2
    // get 0.75, 0.75 and 0.25, which become 3/7, 3/7 and 1/7.
    const double centre = (i + 0.5) * scale;
    const auto first = static_cast<std::uint32_t>(std::max(0.0, std::floor(centre - support)));
    const auto last = static_cast<std::uint32_t>(std::min(double(src), std::ceil(centre + support)));
    std::vector<double> w;
    double sum = 0;
    for (std::uint32_t k = first; k < last; ++k) {
      w.push_back(std::max(0.0, 1.0 - std::abs((k + 0.5 - centre) / support)));
      sum += w.back();
    }
    taps[i].first = first;
    // Dividing by the sum makes up for the part of the kernel cut off at the borders, which would
    // otherwise come out darker.
    for (const double v : w) taps[i].weights.push_back(static_cast<float>(sum > 0 ? v / sum : 0));
  }
  return taps;
}

// Clamping comes before the cast, so that a float slightly outside the range cannot wrap round.
std::uint8_t to_byte(float v) { return static_cast<std::uint8_t>(std::clamp(std::round(v), 0.0f, 255.0f)); }

// Applies the horizontal taps to one source row at a time and adds it into
// every output row whose vertical taps reach it, so that nothing larger than
// the output is held besides the source.
Image resample(const Image& image, Size size, const std::vector<Taps>& across, const std::vector<Taps>& down) {
  const std::uint32_t c = image.channels;
  const std::size_t out_row = static_cast<std::size_t>(size.width) * c;
  // Sums stay in float until the end, since rounding after each source row would add up errors.
  std::vector<float> acc(out_row * size.height, 0.0f);
  std::vector<float> row(out_row);
  std::uint32_t lowest = 0;  // the first output row that still reads the current source row
  for (std::uint32_t y = 0; y < image.height; ++y) {
    std::fill(row.begin(), row.end(), 0.0f);
    for (std::uint32_t x = 0; x < size.width; ++x) {
      const Taps& t = across[x];
      for (std::size_t k = 0; k < t.weights.size(); ++k) {
        const std::uint8_t* p = image.pixel(t.first + static_cast<std::uint32_t>(k), y);
        for (std::uint32_t ch = 0; ch < c; ++ch) row[x * c + ch] += t.weights[k] * p[ch];
      }
    }
    while (lowest < size.height && down[lowest].first + down[lowest].weights.size() <= y) ++lowest;
    // Both ends of the taps move only forward as j grows. Rows before lowest are therefore
    // finished, and the first row that starts after y ends the loop.
    for (std::uint32_t j = lowest; j < size.height && down[j].first <= y; ++j) {
      const std::size_t k = y - down[j].first;
      if (k >= down[j].weights.size()) continue;
      const float w = down[j].weights[k];
      float* target = acc.data() + j * out_row;
      for (std::size_t i = 0; i < out_row; ++i) target[i] += w * row[i];
    }
  }
  Image out;
  out.width = size.width;
  out.height = size.height;
  out.channels = c;
  out.pixels.resize(acc.size());
  std::transform(acc.begin(), acc.end(), out.pixels.begin(), to_byte);
  return out;
}

}  // namespace

Size fit_within(std::uint32_t width, std::uint32_t height, std::uint32_t box) {
  const double r = std::min(double(box) / width, double(box) / height);
  // For 4000 x 3000 in a box of 320, r is 0.08 and the result 320 x 240. For 5000 x 5 the height
  // rounds to 0 and is raised to 1. A ratio above 1 enlarges, so callers compare sizes first.
  const auto side = [r](std::uint32_t v) {
    return std::max<std::uint32_t>(1, static_cast<std::uint32_t>(std::lround(v * r)));
  };
  return {side(width), side(height)};
}

Image box_reduce(const Image& image, Size size) {
  return resample(image, size, box_taps(image.width, size.width), box_taps(image.height, size.height));
}

Image triangle_resize(const Image& image, Size size) {
  return resample(image, size, triangle_taps(image.width, size.width), triangle_taps(image.height, size.height));
}

Image flatten_onto_white(const Image& rgba) {
  Image out;
  out.width = rgba.width;
  out.height = rgba.height;
  out.channels = 3;
  out.pixels.resize(static_cast<std::size_t>(rgba.width) * rgba.height * 3);
  // The picture must have four channels, as the steps of 4 in and 3 out assume.
  for (std::size_t i = 0, o = 0; i < rgba.pixels.size(); i += 4, o += 3) {
    const unsigned a = rgba.pixels[i + 3];
    // Adding 127 rounds the division to the nearest value. Black at alpha 128 gives (0 + 32385 +
    // 127) / 255 = 127, and alpha 0 gives 255 for every colour.
    for (std::size_t ch = 0; ch < 3; ++ch)
      out.pixels[o + ch] = static_cast<std::uint8_t>((rgba.pixels[i + ch] * a + 255 * (255 - a) + 127) / 255);
  }
  return out;
}

}  // namespace velaro::media
