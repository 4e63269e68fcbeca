/*
 * Compares the biquad filters with an independent double-precision model. One helper evaluates the
 * cookbook transfer function at a frequency, the other filters a sine and measures its gain, and
 * the two must agree in dB. The remaining tests fix the parameter limits, the pass-through of
 * unknown types and the recurrence itself, mostly by exact comparison of whole buffers.
 */
#include "voicefx/biquad.h"

#include <cmath>
#include <complex>
#include <numbers>

#include <gtest/gtest.h>

#include "signals.h"

namespace velaro::voicefx {
namespace VELARO_FILE_SCOPE {

constexpr std::uint32_t kRate = 48000;

// |H(f)| in dB of the Audio EQ Cookbook filter, evaluated in double.
double cookbook_response_db(const Eq& band, double sr, double f) {
  // The same limits as the filter under test must be applied here, or bands outside them would be
  // compared with another curve. At 48 kHz the upper limit is 21600 Hz.
  const double f0 = std::clamp(double(band.freq_hz), 10.0, 0.45 * sr);
  const double w0 = 2 * std::numbers::pi * f0 / sr;
  const double cs = std::cos(w0), sn = std::sin(w0);
  // Divides by 40, not 20, because A is the square root of the linear gain: a peak reaches A
  // squared at its centre.
  const double A = std::pow(10.0, band.gain_db / 40.0);
  const double alpha = sn / (2 * std::max(double(band.q), 0.1));
  const double sa = 2 * std::sqrt(A) * alpha;
  // Numerator and denominator coefficients. They aren't divided by a[0], since the factor cancels
  // in the ratio below.
  double b[3], a[3];
  if (band.type == "peak") {
    b[0] = 1 + alpha * A, b[1] = -2 * cs, b[2] = 1 - alpha * A;
    a[0] = 1 + alpha / A, a[1] = -2 * cs, a[2] = 1 - alpha / A;
  } else if (band.type == "lowpass") {
    b[0] = (1 - cs) / 2, b[1] = 1 - cs, b[2] = (1 - cs) / 2;
    a[0] = 1 + alpha, a[1] = -2 * cs, a[2] = 1 - alpha;
  } else if (band.type == "highpass") {
    b[0] = (1 + cs) / 2, b[1] = -(1 + cs), b[2] = (1 + cs) / 2;
    a[0] = 1 + alpha, a[1] = -2 * cs, a[2] = 1 - alpha;
  } else if (band.type == "lowshelf") {
    b[0] = A * ((A + 1) - (A - 1) * cs + sa), b[1] = 2 * A * ((A - 1) - (A + 1) * cs);
    b[2] = A * ((A + 1) - (A - 1) * cs - sa);
    a[0] = (A + 1) + (A - 1) * cs + sa, a[1] = -2 * ((A - 1) + (A + 1) * cs), a[2] = (A + 1) + (A - 1) * cs - sa;
  } else {
    // Every type not named above is treated as a high shelf, so callers must pass only supported
    // types.
    b[0] = A * ((A + 1) + (A - 1) * cs + sa), b[1] = -2 * A * ((A - 1) + (A + 1) * cs);
    b[2] = A * ((A + 1) + (A - 1) * cs - sa);
    a[0] = (A + 1) - (A - 1) * cs + sa, a[1] = 2 * ((A - 1) - (A + 1) * cs), a[2] = (A + 1) - (A - 1) * cs - sa;
  }
  // z1 is a delay of one sample at frequency f, a point on the unit circle; z2 is a delay of two.
  const std::complex<double> z1 = std::polar(1.0, -2 * std::numbers::pi * f / sr);
  const std::complex<double> z2 = z1 * z1;
  return 20 * std::log10(std::abs((b[0] + b[1] * z1 + b[2] * z2) / (a[0] + a[1] * z1 + a[2] * z2)));
}

// The steady-state gain in dB of the filter for a sine of `f` (a whole number of periods in the last 0.1 s).
double measured_response_db(const Eq& band, double f) {
  // A quarter of a second is filtered and only the last 0.1 s measured, so the start-up transient
  // has died away. At 100 Hz that tail holds 10 full periods.
  const std::vector<float> in = testing::sine(f, kRate, kRate / 4, 0.25);
  const std::vector<float> out = design_biquad(in, float(kRate), band);
  const std::size_t tail = kRate / 10;
  const std::span<const float> in_tail(in.end() - tail, in.end()), out_tail(out.end() - tail, out.end());
  return 20 * std::log10(testing::rms(out_tail) / testing::rms(in_tail));
}

TEST(Biquad, ResponsesMatchTheCookbookAtChosenFrequencies) {
  const std::vector<Eq> bands = {
      {"highpass", 180, 0, 0.707f},  {"lowpass", 4500, 0, 0.707f}, {"peak", 4000, 3, 1.0f},
      {"peak", 5000, -2, 1.0f},      {"peak", 1000, 5, 1.5f},      {"highshelf", 10000, 3, 0.707f},
      {"highshelf", 5000, -4, 0.707f}, {"lowshelf", 300, 6, 0.707f},
  };
  for (const Eq& band : bands) {
    for (const double f : {100.0, 200.0, 1000.0, 2000.0, 4000.0, 5000.0, 10000.0, 16000.0}) {
      // Both sides are in dB, so 0.02 allows about 0.23 % of amplitude error.
      EXPECT_NEAR(measured_response_db(band, f), cookbook_response_db(band, kRate, f), 0.02)
          << band.type << " " << band.freq_hz << " Hz at " << f << " Hz";
    }
  }
}

TEST(Biquad, FrequencyAndQAreHeldWithinTheirLimits) {
  const std::vector<float> x = testing::voiced_tone(150, kRate, 4800, 0.5);
  // 30000 Hz is held to 0.45 x 48000 = 21600 Hz, so both calls must give identical samples.
  EXPECT_EQ(design_biquad(x, kRate, {"peak", 30000, 6, 1}), design_biquad(x, kRate, {"peak", 21600, 6, 1}));
  EXPECT_EQ(design_biquad(x, kRate, {"lowpass", 5, 0, 1}), design_biquad(x, kRate, {"lowpass", 10, 0, 1}));
  EXPECT_EQ(design_biquad(x, kRate, {"highpass", 500, 0, 0}), design_biquad(x, kRate, {"highpass", 500, 0, 0.1f}));
}

TEST(Biquad, UnknownTypesLeaveTheSignalUnchanged) {
  const std::vector<float> x = testing::voiced_tone(150, kRate, 4800, 0.5);
  // Type names are case-sensitive, and the 6 dB of gain would show if one of these were taken for
  // a peak.
  for (const char* type : {"bandpass", "Peak", ""}) EXPECT_EQ(design_biquad(x, kRate, {type, 1000, 6, 1}), x);
}

TEST(Biquad, EveryBufferStartsFromZeroState) {
  // The order is b0, b1, b2, a1, a2 with a0 taken as 1; a1 and a2 are subtracted, so -0.5 feeds
  // back as +0.5.
  const BiquadCoefficients c{0.5f, 0.25f, 0.125f, -0.5f, 0.25f};
  // Impulse response of y = 0.5x + 0.25x1 + 0.125x2 + 0.5y1 - 0.25y2, by hand.
  const std::vector<float> impulse = {1, 0, 0, 0};
  // By sample: 0.5; 0.25 + 0.25 = 0.5; 0.125 + 0.25 - 0.125 = 0.25; 0.125 - 0.125 = 0. These are
  // exact in binary, hence the strict comparison.
  EXPECT_EQ(biquad_process(impulse, c), (std::vector<float>{0.5f, 0.5f, 0.25f, 0.0f}));
  EXPECT_EQ(biquad_process(impulse, c), biquad_process(impulse, c));
}

}  // namespace
}  // namespace velaro::voicefx
