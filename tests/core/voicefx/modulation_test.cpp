#include "voicefx/modulation.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include <gtest/gtest.h>

#include "signals.h"
#include "voicefx/colouring.h"
#include "voicefx/oscillator.h"

namespace velaro::voicefx {
namespace VELARO_FILE_SCOPE {

constexpr std::uint32_t kRate = 16000;

TEST(Xorshift, DrawsMatchTheGeneratorSequence) {
  // xorshift32 (13, 17, 5) from 0x1A14416F, mapped by x / 2^32 x 2 - 1 (computed by hand in Python).
  Xorshift32 random(kVibratoLfo.seed);
  EXPECT_FLOAT_EQ(random.next(), 0.6642119884490967f);
  EXPECT_FLOAT_EQ(random.next(), -0.11660802364349365f);
  EXPECT_FLOAT_EQ(random.next(), 0.9927250146865845f);
}

TEST(LfoSine, WithoutJitterItIsAPureSineStartingOneStepIn) {
  const std::vector<float> lfo = lfo_sine(6.5f, 0.0f, kRate, kVibratoLfo, kRate * 2);
  for (std::size_t i = 0; i < lfo.size(); i += 97)
    ASSERT_NEAR(lfo[i], std::sin(2 * std::numbers::pi * 6.5 * double(i + 1) / kRate), 2e-3) << i;
}

TEST(LfoSine, JitterFollowsStraightLinesBetweenRandomPoints) {
  // The rate is rate + jitter x j, with j moving from the first previous value
  // to the first target over half a second, then on to the generator's draws.
  const double points[] = {kVibratoLfo.previous, kVibratoLfo.target, 0.6642119884490967, -0.11660802364349365};
  const std::size_t period = kRate / 2;
  const std::vector<float> lfo = lfo_sine(4.5f, 0.5f, kRate, kVibratoLfo, 3 * period);
  double phase = 0;
  for (std::size_t i = 0; i < lfo.size(); ++i) {
    const std::size_t leg = i / period;
    const double j = points[leg] + (points[leg + 1] - points[leg]) * double(i % period) / period;
    phase += 2 * std::numbers::pi * (4.5 + 0.5 * j) / kRate;
    ASSERT_NEAR(lfo[i], std::sin(phase), 2e-3) << i;
  }
}

TEST(AmpMod, SwingsBetweenOneAndOneMinusDepth) {
  const std::vector<float> ones(kRate, 1.0f);
  const std::vector<float> y = amp_mod(ones, kRate, {4.0f, 0.4f, false}, nullptr);
  EXPECT_NEAR(*std::min_element(y.begin(), y.end()), 0.6, 1e-4);
  EXPECT_NEAR(*std::max_element(y.begin(), y.end()), 1.0, 1e-4);
  // Depth 1.5 acts as 1: silence where the oscillator is at +1.
  const std::vector<float> deep = amp_mod(ones, kRate, {4.0f, 1.5f, false}, nullptr);
  EXPECT_EQ(deep, amp_mod(ones, kRate, {4.0f, 1.0f, false}, nullptr));
  EXPECT_NEAR(*std::min_element(deep.begin(), deep.end()), 0.0, 1e-4);
}

TEST(AmpMod, FollowsTheVibratoOnlyWhenAskedAndOneExists) {
  const std::vector<float> ones(100, 1.0f);
  std::vector<float> vibrato(60, 1.0f);
  std::fill(vibrato.begin() + 30, vibrato.end(), -1.0f);
  const std::vector<float> synced = amp_mod(ones, kRate, {4.0f, 0.5f, true}, &vibrato);
  EXPECT_EQ(synced[0], 0.5f);
  EXPECT_EQ(synced[30], 1.0f);
  EXPECT_EQ(synced[80], 1.0f);  // beyond the oscillator the signal is left as it is
  EXPECT_EQ(amp_mod(ones, kRate, {4.0f, 0.5f, true}, nullptr), amp_mod(ones, kRate, {4.0f, 0.5f, false}, nullptr));
  EXPECT_EQ(amp_mod(ones, kRate, {4.0f, 0.5f, false}, &vibrato), amp_mod(ones, kRate, {4.0f, 0.5f, false}, nullptr));
}

TEST(BreathNoise, AddsHighPassedNoiseAtItsLevelUnderTheEnvelope) {
  const std::vector<float> silence(kRate / 2, 0.0f);
  EXPECT_EQ(breath_noise(silence, kRate, {-30, 4000}), silence);

  const std::vector<float> steady(kRate, 0.5f);
  const std::vector<float> y = breath_noise(steady, kRate, {-30, 4000});
  std::vector<float> added(y.size());
  for (std::size_t i = 0; i < y.size(); ++i) added[i] = y[i] - steady[i];
  // After the 5 ms attack the envelope sits at 0.5: the noise is 30 dB below that.
  EXPECT_NEAR(testing::rms(std::span<const float>(added).subspan(kRate / 10)), 0.5 * std::pow(10.0, -30.0 / 20),
              0.5 * std::pow(10.0, -30.0 / 20) * 0.05);
  EXPECT_EQ(breath_noise(steady, kRate, {-30, 4000}), y);
}

TEST(Saturation, NormalisedSoftClippingMixedWithTheDrySignal) {
  const std::vector<float> x = {1.0f, -1.0f, 0.5f, -0.25f, 0.0f};
  const std::vector<float> y = saturate(x, {6, 0.3f});
  const double drive = std::pow(10.0, 6.0 / 20);
  for (std::size_t i = 0; i < x.size(); ++i)
    EXPECT_NEAR(y[i], std::tanh(x[i] * drive) / std::tanh(drive) * 0.3 + 0.7 * x[i], 1e-6);
  EXPECT_EQ(saturate(x, {12, 0.0f}), x);
  EXPECT_EQ(saturate(x, {12, 2.0f}), saturate(x, {12, 1.0f}));
}

TEST(CombFilter, FeedbackEchoesEveryDelay) {
  // 7.7 ms at 48 kHz is 369 samples; the wet path carries (1 - fb).
  std::vector<float> impulse(1200, 0.0f);
  impulse[0] = 1.0f;
  const std::vector<float> y = comb_filter(impulse, 48000, {7.7f, 0.5f, 0.35f});
  EXPECT_FLOAT_EQ(y[0], 0.35f * 0.5f + 0.65f);
  EXPECT_FLOAT_EQ(y[369], 0.35f * 0.5f * 0.5f);
  EXPECT_FLOAT_EQ(y[738], 0.35f * 0.5f * 0.25f);
  EXPECT_EQ(y[368], 0.0f);
  EXPECT_EQ(y[370], 0.0f);
  // Feedback 1.2 acts as 0.95: the wet path is scaled by 0.05.
  const std::vector<float> strong = comb_filter(impulse, 48000, {7.7f, 1.2f, 1.0f});
  EXPECT_NEAR(strong[0], 0.05, 1e-6);
  EXPECT_NEAR(strong[369], 0.05 * 0.95, 1e-6);
  EXPECT_EQ(comb_filter(impulse, 48000, {7.7f, 0.5f, 0.0f}), impulse);
}

TEST(Bitcrush, QuantisesToTheBitDepthsSteps) {
  const std::vector<float> x = {0.3f, 0.2f, 0.25f, -0.25f, -0.8f};
  const std::vector<float> halves = {0.5f, 0.0f, 0.5f, -0.5f, -1.0f};
  for (const std::uint32_t bits : {0u, 1u, 2u}) EXPECT_EQ(bitcrush(x, {bits}), halves) << bits;
  EXPECT_EQ(bitcrush({0.1f}, {12}), std::vector<float>{205.0f / 2048.0f});
  const float tiny = std::ldexp(1.0f, -24);  // half a step at 24 bits rounds away from zero
  EXPECT_EQ(bitcrush({tiny}, {30}), std::vector<float>{std::ldexp(1.0f, -23)});
  EXPECT_EQ(bitcrush({tiny}, {30}), bitcrush({tiny}, {24}));
}

}  // namespace
}  // namespace velaro::voicefx
