/*
 * Low-pass filters samples with a short symmetric kernel and, to lower the rate, reads the
 * filtered signal at fractional positions. The filtering goes through lowpass_every, which builds
 * the kernel once per call and convolves only at the positions it outputs. downsample filters
 * first, since content above the new Nyquist frequency would fold back once samples are dropped.
 */
#include "voicefx/resample.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "voicefx/float_math.h"

namespace velaro::voicefx {
namespace {

constexpr std::size_t kTaps = 31;
constexpr std::size_t kCentre = 15;

std::array<float, kTaps> lowpass_taps(float cutoff) {
  std::array<float, kTaps> h{};
  float sum = 0.0f;
  for (std::size_t k = 0; k < kTaps; ++k) {
    const float m = static_cast<float>(static_cast<int>(k) - static_cast<int>(kCentre));
    // The centre tap is the limit of the quotient as m goes to 0, where the formula would divide
    // by zero.
    const float sinc = k == kCentre ? 2.0f * cutoff : std::sin(kTwoPi * cutoff * m) / (kPi * m);
    const float window = 0.54f - 0.46f * std::cos(kTwoPi * as_float(k) / 30.0f);
    h[k] = sinc * window;
    sum += h[k];
  }
  for (float& tap : h) tap /= sum;
  return h;
}

}  // namespace

std::vector<float> resample_lowpass(const std::vector<float>& x, float cutoff) { return lowpass_every(x, cutoff, 1); }

std::vector<float> lowpass_every(const std::vector<float>& x, float cutoff, std::size_t step) {
  const std::array<float, kTaps> h = lowpass_taps(cutoff);
  const std::size_t n = x.size();
  std::vector<float> y;
  y.reserve(n / step + 1);
  for (std::size_t i = 0; i < n; i += step) {
    // x[i + 15 - k] lies inside the signal for k in [first, last].
    const std::size_t first = i + kCentre >= n ? i + kCentre - (n - 1) : 0;
    // Neighbours outside the signal count as zero: with n = 100, i = 90 starts at tap 6 (x[99])
    // and i = 3 stops at tap 18 (x[0]).
    const std::size_t last = std::min(kTaps - 1, i + kCentre);
    float acc = 0.0f;
    for (std::size_t k = first; k <= last; ++k) acc += h[k] * x[i + kCentre - k];
    y.push_back(acc);
  }
  return y;
}

std::vector<float> downsample(const std::vector<float>& x, std::uint32_t from_rate, std::uint32_t to_rate) {
  const float q = static_cast<float>(from_rate) / static_cast<float>(to_rate);
  const std::vector<float> filtered = resample_lowpass(x, 0.45f / q);
  const std::size_t n = filtered.size();
  std::vector<float> out(floor_count(as_float(n) / q));
  for (std::size_t i = 0; i < out.size(); ++i) {
    const float p = as_float(i) * q;
    const std::size_t j = floor_count(p);
    const float a = j < n ? filtered[j] : 0.0f;
    // The last sample has no right neighbour, so its value is held.
    const float b = j + 1 < n ? filtered[j + 1] : a;
    out[i] = a + (b - a) * (p - as_float(j));
  }
  return out;
}

}  // namespace velaro::voicefx
