/*
 * Checks the limiter, the loudness normaliser and the compressor on signals whose result can be
 * worked out by hand. Levels are RMS values in dB relative to 1.0, so a sine of amplitude a
 * measures 3.01 dB below its peak. Where a stage should do nothing, the output must equal the
 * input exactly; elsewhere a small tolerance is allowed.
 */
#include "voicefx/dynamics.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include <gtest/gtest.h>

#include "signals.h"

namespace velaro::voicefx {
namespace VELARO_FILE_SCOPE {

constexpr std::uint32_t kRate = 16000;
const Loudness kTarget{-16.0f};
// Ceiling in dB, then release time in milliseconds.
const Limiter kLimiter{-1.0f, 50.0f};

double level_db(std::span<const float> x) { return 20 * std::log10(testing::rms(x)); }

TEST(Limiter, NeverExceedsItsCeiling) {
  const float ceiling = static_cast<float>(std::pow(10.0, -1.0 / 20));  // 0.891
  std::vector<float> square(kRate / 4);
  // Changes sign every 40 samples, which is a 200 Hz square wave at full scale.
  for (std::size_t i = 0; i < square.size(); ++i) square[i] = (i / 40) % 2 ? -1.0f : 1.0f;
  std::vector<float> loud = testing::voiced_tone(200, kRate, kRate / 4, 3.0);
  for (const std::vector<float>& x : {square, loud}) {
    const std::vector<float> y = limit(x, kRate, kLimiter);
    ASSERT_EQ(y.size(), x.size());
    // No tolerance: a single sample above the ceiling fails.
    for (const float v : y) ASSERT_LE(std::abs(v), ceiling);
  }
  const std::vector<float> limited = limit(square, kRate, kLimiter);
  // The peak must also reach the ceiling, so a limiter that simply turned everything down would
  // fail.
  EXPECT_NEAR(*std::max_element(limited.begin(), limited.end()), ceiling, 1e-6);
}

TEST(Limiter, QuietSignalsPassAndNonFiniteSamplesBecomeZero) {
  const std::vector<float> quiet = testing::sine(440, kRate, 800, 0.5);
  // The peak of 0.5 is below the ceiling of 0.891, so the gain has to stay at exactly 1.
  EXPECT_EQ(limit(quiet, kRate, kLimiter), quiet);
  const float inf = std::numeric_limits<float>::infinity();
  // The neighbours keep their value of 0.25, which shows that an infinite sample doesn't pull the
  // gain down.
  EXPECT_EQ(limit({0.25f, std::numeric_limits<float>::quiet_NaN(), -inf, inf, 0.25f}, kRate, kLimiter),
            (std::vector<float>{0.25f, 0.0f, 0.0f, 0.0f, 0.25f}));
}

TEST(Limiter, GainRecoversWithItsRelease) {
  // One sample at 2.0 pulls the gain to 0.891 / 2; it then recovers towards 1
  // by the 50 ms release: after 50 ms the remaining reduction is e^-1 of the start.
  std::vector<float> x(kRate / 10, 0.5f);
  x[0] = 2.0f;
  const std::vector<float> y = limit(x, kRate, kLimiter);
  // About 0.446, so the expected gain after 50 ms is 1 - 0.554 x 0.368 = 0.796.
  const double start_gain = std::pow(10.0, -1.0 / 20) / 2;
  const double after = 1 - (1 - start_gain) * std::exp(-1.0);
  // Sample 800 lies 50 ms in; dividing by the input of 0.5 leaves the gain.
  EXPECT_NEAR(y[kRate / 20] / 0.5, after, 1e-3);
}

TEST(Loudness, BringsTheGatedLevelToTheTarget) {
  for (const double amplitude : {0.05, 0.1, 0.9}) {
    // Amplitude 0.05 has an RMS level of -29.03 dB and needs +13.03 dB; 0.9 is at -3.92 dB and
    // needs -12.08 dB. Both lie within the correction limits.
    const std::vector<float> y = normalize_loudness(testing::sine(1000, kRate, kRate, amplitude), kRate, kTarget, 0);
    EXPECT_NEAR(level_db(y), -16.0, 0.01) << amplitude;
  }
  // The last argument is a gain in dB on top of the target: -16 - 3 = -19.
  const std::vector<float> y = normalize_loudness(testing::sine(1000, kRate, kRate, 0.1), kRate, kTarget, -3.0f);
  EXPECT_NEAR(level_db(y), -19.0, 0.01);
}

TEST(Loudness, CorrectionIsHeldWithinMinus30AndPlus24Decibels) {
  // 40 dB below the target is raised by 24 dB only; 40 dB above lowered by 30.
  const double quiet = std::sqrt(2.0) * std::pow(10.0, -56.0 / 20);
  // The factor of root 2 turns an RMS level into a sine amplitude. The levels are -56 and +24 dB,
  // giving -56 + 24 = -32 and 24 - 30 = -6.
  const double loud = std::sqrt(2.0) * std::pow(10.0, 24.0 / 20);
  EXPECT_NEAR(level_db(normalize_loudness(testing::sine(1000, kRate, kRate, quiet), kRate, kTarget, 0)), -32.0,
              0.01);
  EXPECT_NEAR(level_db(normalize_loudness(testing::sine(1000, kRate, kRate, loud), kRate, kTarget, 0)), -6.0, 0.01);
}

TEST(Loudness, QuietBlocksAreGatedOut) {
  // One loud 50 ms block among near-silence sets the level alone.
  const std::size_t block = kRate / 20;
  std::vector<float> x = testing::sine(1000, kRate, 10 * block, 0.001);
  const std::vector<float> burst = testing::sine(1000, kRate, block, 0.5);
  // The burst fills block 4 exactly, samples 3200 to 3999, so no block mixes loud and quiet.
  std::copy(burst.begin(), burst.end(), x.begin() + 4 * block);
  const std::vector<float> y = normalize_loudness(x, kRate, kTarget, 0);
  // Averaged over all ten blocks, the level would read about 10 dB lower and the burst would come
  // out near -6 dB.
  EXPECT_NEAR(level_db(std::span<const float>(y).subspan(4 * block, block)), -16.0, 0.01);
}

TEST(Loudness, SilenceIsLeftAlone) {
  const std::vector<float> silence(kRate, 0.0f);
  // Silence has no finite level in dB; an infinite correction would turn the zeros into NaN.
  EXPECT_EQ(normalize_loudness(silence, kRate, kTarget, 6.0f), silence);
}

TEST(Compressor, BelowTheThresholdNothingChanges) {
  const std::vector<float> x = testing::sine(300, kRate, kRate / 2, 0.05);  // peaks at -26 dBFS
  EXPECT_EQ(compress(x, kRate, {-20, 3, 10, 120}), x);
}

TEST(Compressor, AboveTheThresholdTheLevelIsDividedByTheRatio) {
  // A steady level of -6.02 dB is 13.98 dB over -20: it comes out 9.32 dB lower.
  const std::vector<float> y = compress(std::vector<float>(kRate / 2, 0.5f), kRate, {-20, 3, 10, 120});
  const double over = 20 * std::log10(0.5) + 20;
  // 13.98 / 3 - 13.98 = -9.32 dB, which takes 0.5 to about 0.171.
  EXPECT_NEAR(y.back(), 0.5 * std::pow(10.0, (over / 3 - over) / 20), 1e-4);
  // A ratio below 1 acts as 1.
  const std::vector<float> x = testing::sine(300, kRate, 1600, 0.9);
  // The peaks are well above the threshold, so it is the ratio of 1 that leaves the signal
  // unchanged.
  EXPECT_EQ(compress(x, kRate, {-20, 0.5f, 10, 120}), x);
}

}  // namespace
}  // namespace velaro::voicefx
