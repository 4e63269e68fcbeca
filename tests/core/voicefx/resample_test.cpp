/*
 * Tests the low-pass filter by itself and then voice_downsample, which takes and returns whole WAV
 * files. Tones on either side of the cut-off show what passes and what is stopped, and constant
 * signals show gain and length. The downsampling cases build their input with testing::pcm16_wav
 * and decode the result with testing::read_pcm16, so header fields are checked along with samples.
 */
#include "voicefx/resample.h"

#include <cmath>

#include <gtest/gtest.h>

#include "signals.h"
#include "support/failure.h"
#include "voicefx/voice_change.h"

namespace velaro::voicefx {
namespace VELARO_FILE_SCOPE {

// Negative values mean loss. The input must not be silent, as its RMS is the divisor.
double gain_db(std::span<const float> in, std::span<const float> out) {
  return 20 * std::log10(testing::rms(out) / testing::rms(in));
}

// The middle half, away from the edges where the filter sees zeros.
std::span<const float> middle(const std::vector<float>& x) {
  return std::span<const float>(x).subspan(x.size() / 4, x.size() / 2);
}

TEST(ResampleLowpass, KeepsLengthAndUnitGainAtZeroHertz) {
  const std::vector<float> dc(200, 0.25f);
  const std::vector<float> y = resample_lowpass(dc, 0.15f);
  ASSERT_EQ(y.size(), dc.size());
  // Sample 100 is far enough inside that the whole filter lies over the signal, so its weights
  // have to sum to 1.
  EXPECT_NEAR(y[100], 0.25f, 1e-6);
  EXPECT_LT(y[0], 0.25f);  // the edge counts the samples outside as 0
}

TEST(ResampleLowpass, PassesALowToneAndStopsOneWellAboveTheCutOff) {
  const std::vector<float> low = testing::sine(1000, 48000, 9600, 0.5);
  EXPECT_NEAR(gain_db(middle(low), middle(resample_lowpass(low, 0.15f))), 0.0, 0.05);
  const std::vector<float> high = testing::sine(14000, 48000, 9600, 0.5);
  // -40 dB is a hundredth of the input's amplitude.
  EXPECT_LT(gain_db(middle(high), middle(resample_lowpass(high, 0.15f))), -40.0);
  // The filter is not delayed: the low tone comes out in phase.
  const std::vector<float> y = resample_lowpass(low, 0.15f);
  // Correlates output with input over 100 full periods. The mean square of a 0.5 sine is 0.125, so
  // an undelayed copy gives 1; a delay of two samples (15 degrees) would already give 0.966.
  double dot = 0;
  for (std::size_t i = 2400; i < 7200; ++i) dot += double(y[i]) * low[i];
  EXPECT_NEAR(dot / (4800 * 0.125), 1.0, 0.01);
}

TEST(VoiceDownsample, KeepsAOneKilohertzToneAndDropsWhatLiesAboveTheCutOff) {
  const std::vector<float> tone = testing::sine(1000, 48000, 96000, 0.5);
  const testing::Pcm16 out = testing::read_pcm16(voice_downsample(testing::pcm16_wav(48000, 1, tone), 16000));
  EXPECT_EQ(out.sample_rate, 16000u);
  ASSERT_EQ(out.samples.size(), 32000u);  // 2 s, q = 3
  EXPECT_NEAR(testing::measure_pitch(middle(out.samples), 16000), 1000.0, 2.0);
  EXPECT_NEAR(testing::rms(middle(out.samples)), 0.5 / std::sqrt(2.0), 0.005);

  // Sampled at 16 kHz, 12 kHz would fold down to 4 kHz. Nothing else is in the signal, so the RMS
  // of the output is what leaked through the filter.
  const std::vector<float> above = testing::sine(12000, 48000, 9600, 0.5);
  const testing::Pcm16 folded = testing::read_pcm16(voice_downsample(testing::pcm16_wav(48000, 1, above), 16000));
  EXPECT_LT(testing::rms(middle(folded.samples)), 0.5 / std::sqrt(2.0) / 100);  // at least 40 dB down
}

TEST(VoiceDownsample, Lengths) {
  const auto length = [](std::uint32_t rate, std::size_t n, std::uint32_t target) {
    return testing::read_pcm16(voice_downsample(testing::pcm16_wav(rate, 1, std::vector<float>(n, 0.1f)), target))
        .samples.size();
  };
  EXPECT_EQ(length(44100, 44100, 16000), 16000u);  // q = 2.75625
  // q = 6 and 1,000 / 6 = 166.67, so a partial last sample is dropped.
  EXPECT_EQ(length(48000, 1000, 8000), 166u);
  EXPECT_EQ(length(96000, 960, 48000), 480u);
}

TEST(VoiceDownsample, TargetRateBoundsAndTheOrderOfErrors) {
  const Bytes wav = testing::pcm16_wav(48000, 1, std::vector<float>(480, 0.1f));
  for (const std::uint32_t target : {7999u, 48001u, 0u}) {
    EXPECT_EQ(velaro::testing::failure_of([&] { voice_downsample(wav, target); }), "bad target rate") << target;
  }
  // The lower limit itself is allowed; the upper one, 48,000, is accepted in the 96 kHz case of
  // Lengths.
  EXPECT_NO_THROW(voice_downsample(wav, 8000));
  // A bad recording reports its own error first.
  EXPECT_EQ(velaro::testing::failure_of([] { voice_downsample(Bytes{1, 2, 3}, 7999); }), "not a wav file");
}

TEST(VoiceDownsample, NeverUpsamplesAndAlwaysWritesMono) {
  // One rate equals the target and one lies below it; both keep their rate and their 800 samples.
  for (const std::uint32_t rate : {16000u, 8000u}) {
    const std::vector<float> x = testing::sine(440, rate, 800, 0.5);
    const testing::Pcm16 out = testing::read_pcm16(voice_downsample(testing::pcm16_wav(rate, 1, x), 16000));
    EXPECT_EQ(out.sample_rate, rate);
    EXPECT_EQ(out.samples.size(), x.size());
  }
  std::vector<float> stereo;
  // Opposite channels cancel when averaged, so near silence proves that both were mixed; taking
  // just one would leave an RMS of 0.5.
  for (int i = 0; i < 4800; ++i) stereo.insert(stereo.end(), {0.5f, -0.5f});
  const testing::Pcm16 out = testing::read_pcm16(voice_downsample(testing::pcm16_wav(48000, 2, stereo), 16000));
  EXPECT_EQ(out.channels, 1u);
  EXPECT_EQ(out.bits, 16u);
  // 4,800 stereo frames / 3; counting the 9,600 interleaved values instead would give 3,200.
  EXPECT_EQ(out.samples.size(), 1600u);
  EXPECT_NEAR(testing::rms(out.samples), 0.0, 1e-4);
}

}  // namespace
}  // namespace velaro::voicefx
