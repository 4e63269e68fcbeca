/*
 * Checks pitch analysis and the pitch, formant and tempo change built on it, using synthetic tones
 * whose pitch is known in advance. Most cases make a signal, run track_pitch with the shared
 * kTracking settings, and pass the analysis on to pitch_formant_tempo or find_pitch_marks. Output
 * pitch is then measured with testing::measure_pitch, which does not use the tracker, so a
 * tracking error cannot hide itself. Smaller cases pin the arithmetic of the median, the target
 * shift and the output length.
 */
#include "voicefx/pitch_tracking.h"

#include <cmath>
#include <numbers>

#include <gtest/gtest.h>

#include "signals.h"
#include "voicefx/psola.h"

namespace velaro::voicefx {
namespace VELARO_FILE_SCOPE {

// Search bounds of 60 and 500 Hz, 40 ms frames, a 10 ms hop and a 1.5 s median window; the frame
// counts and lag limits worked out below depend on these values.
const Tracking kTracking{60, 500, 40, 10, 1.5f};

double semitones_between(double from, double to) { return 12 * std::log2(to / from); }

// The pitch of y[from, to) with the times given as fractions of its length.
double pitch_between(const std::vector<float>& y, std::uint32_t rate, double from, double to) {
  // The window must hold at least two of measure_pitch's longest lags: 914 samples at 16 kHz,
  // while 0.2 to 0.4 of a second there gives 3,200.
  const auto begin = static_cast<std::size_t>(from * double(y.size()));
  const auto end = static_cast<std::size_t>(to * double(y.size()));
  return testing::measure_pitch(std::span<const float>(y).subspan(begin, end - begin), rate);
}

TEST(TrackPitch, ASteadyToneIsVoicedInEveryFrameButTheLast) {
  // At 48 kHz frame i starts at 120 i in the 12 kHz copy; it needs 480 + 200
  // samples after its start, so frames from 95 on stay unvoiced. At 16 kHz
  // (no reduction) frame i starts at 160 i and needs 640 + 266.
  for (const std::uint32_t rate : {48000u, 16000u}) {
    const PitchAnalysis a = track_pitch(testing::sine(200, rate, rate, 0.5), rate, kTracking);
    ASSERT_EQ(a.f0.size(), 100u);
    EXPECT_EQ(a.hop, rate / 100);
    for (std::size_t i = 0; i < 95; ++i) ASSERT_NEAR(a.f0[i], 200.0, 1.0) << rate << " frame " << i;
    for (std::size_t i = 95; i < 100; ++i) EXPECT_EQ(a.f0[i], 0.0f) << rate << " frame " << i;
    EXPECT_NEAR(a.median, 200.0, 1.0);
    // Frame 99 is itself unvoiced; its local median still comes out near 200 because the 1.5 s
    // window reaches back to voiced frames.
    EXPECT_NEAR(a.local_median[99], 200.0, 1.0);
  }
}

TEST(TrackPitch, QuietFramesAreUnvoicedEvenWhenPeriodic) {
  // An amplitude of 1e-4 is an RMS of about -83 dB, so level alone has to make these perfectly
  // periodic frames unvoiced.
  const PitchAnalysis a = track_pitch(testing::sine(200, 16000, 16000, 1e-4), 16000, kTracking);
  for (const float f : a.f0) EXPECT_EQ(f, 0.0f);
  EXPECT_EQ(a.median, 0.0f);
  EXPECT_EQ(a.local_median[50], 0.0f);
}

TEST(TrackPitch, OnlyLagsWithinTheBoundsAreChosen) {
  // At 48 kHz the lags run from 24 (500 Hz) to 199; the parabola moves by at most one lag.
  for (const double f : {40.0, 45.0, 700.0, 900.0}) {
    // All four tones lie outside 60 to 500 Hz, yet a multiple of the period can fall inside: two
    // periods of 700 Hz look like 350 Hz.
    const PitchAnalysis a = track_pitch(testing::voiced_tone(f, 48000, 24000, 0.5), 48000, kTracking);
    for (const float f0 : a.f0) {
      // Zero marks an unvoiced frame, not a pitch, so the bounds do not apply to it.
      if (f0 == 0.0f) continue;
      EXPECT_GE(f0, 12000.0 / 200) << f;
      EXPECT_LE(f0, 12000.0 / 23) << f;
    }
  }
}

TEST(MedianOf, TakesTheUpperMiddleOfAnEvenCount) {
  // Sorted, the values are 1, 2, 3, 4 and index 4 / 2 = 2 holds 3; averaging the middle pair would
  // give 2.5.
  std::vector<float> even = {4, 1, 3, 2};
  EXPECT_EQ(median_of(even), 3.0f);
  std::vector<float> odd = {5, 1, 3};
  EXPECT_EQ(median_of(odd), 3.0f);
  EXPECT_EQ(median_of({}), 0.0f);
}

TEST(PitchShift, FromTheTargetPitchOnlyWhenEnabledAndVoiced) {
  Preset p;
  p.pitch_semitones = 9;
  EXPECT_EQ(pitch_shift_semitones(p, 125), 9.0f);
  p.target_pitch = TargetPitch{false, 250, 4, 10};
  EXPECT_EQ(pitch_shift_semitones(p, 125), 9.0f);
  p.target_pitch->enabled = true;
  EXPECT_EQ(pitch_shift_semitones(p, 125), 10.0f);  // 12, held at the upper bound
  EXPECT_NEAR(pitch_shift_semitones(p, 180), semitones_between(180, 250), 1e-5);
  // From 1000 down to 250 Hz is -24 semitones, raised to the lower bound 4.
  EXPECT_EQ(pitch_shift_semitones(p, 1000), 4.0f);
  EXPECT_EQ(pitch_shift_semitones(p, 0), 9.0f);  // nothing voiced
  // Applying the lower bound first and the upper one last takes -24 to 10 and then to 4; the
  // opposite order would end at 10.
  p.target_pitch = TargetPitch{true, 250, 10, 4};
  EXPECT_EQ(pitch_shift_semitones(p, 1000), 4.0f);  // crossed bounds: the upper one wins
}

TEST(OutputLength, TempoIsHeldWithinHalfAndDouble) {
  // 48,000 / 1.18 is 40,677.97 and is cut, not rounded. Tempo 3 counts as 2 and tempo 0.2 as 0.5.
  EXPECT_EQ(output_length(48000, 1.18f), 40677u);
  EXPECT_EQ(output_length(48000, 3.0f), 24000u);
  EXPECT_EQ(output_length(48000, 0.2f), 96000u);
  EXPECT_EQ(output_length(48000, 1.0f), 48000u);
}

// The analysis has to come from the same samples and rate that are then processed, since its
// frames are positions in x.
std::vector<float> shifted(const std::vector<float>& x, std::uint32_t rate, const Preset& p) {
  return pitch_formant_tempo(x, rate, track_pitch(x, rate, kTracking), p, nullptr);
}

TEST(PitchFormantTempo, MovesThePitchByTheRatioWhateverTheFormantShift) {
  const std::vector<float> x = testing::voiced_tone(150, 16000, 16000, 0.5);
  for (const float semitones : {-7.0f, 0.0f, 5.0f}) {
    for (const float formant : {-3.0f, 0.0f, 3.0f}) {
      Preset p;
      p.pitch_semitones = semitones;
      p.formant_semitones = formant;
      // The middle 40 % keeps the measurement away from the edges. With -7 semitones 150 Hz should
      // come out near 100.1 Hz, whichever of the three formant shifts is set.
      const double measured = pitch_between(shifted(x, 16000, p), 16000, 0.3, 0.7);
      EXPECT_NEAR(semitones_between(150, measured), semitones, 0.15) << semitones << " / " << formant;
    }
  }
}

TEST(PitchFormantTempo, AFixedPitchHoldsWithinFortyAnd1200Hertz) {
  const std::vector<float> x = testing::voiced_tone(200, 48000, 24000, 0.5);
  // Both limits stay measurable at 48 kHz: 1200 Hz is a lag of 40 and 40 Hz a lag of 1,200, within
  // measure_pitch's 32 to 1,371.
  for (const auto& [fixed, expected] : {std::pair{130.0f, 130.0}, {2000.0f, 1200.0}, {20.0f, 40.0}}) {
    Preset p;
    p.fixed_f0_hz = fixed;
    p.pitch_semitones = 5;  // does not act with a fixed pitch
    const std::vector<float> y = shifted(x, 48000, p);
    ASSERT_EQ(y.size(), x.size());
    EXPECT_NEAR(pitch_between(y, 48000, 0.2, 0.8), expected, expected * 0.01) << fixed;
  }
}

TEST(PitchFormantTempo, IntonationZeroFlattensTheContourToTheLocalMedian) {
  // A glide from 150 to 190 Hz: with the median window spanning the whole
  // second, both halves come out at the same pitch.
  const std::uint32_t rate = 16000;
  std::vector<float> glide(rate);
  double phase = 0;
  for (std::size_t i = 0; i < glide.size(); ++i) {
    // Summing phase steps makes the momentary frequency exactly 150 + 40 t; putting that frequency
    // straight into sin(2 pi f t) would sweep twice as far.
    phase += 2 * std::numbers::pi * (150 + 40 * double(i) / rate) / rate;
    glide[i] = static_cast<float>(0.4 * (std::sin(phase) + 0.5 * std::sin(2 * phase)));
  }
  Preset flat;
  flat.intonation_scale = 0;
  const std::vector<float> y = shifted(glide, rate, flat);
  // Confirms that the input really glides: the windows centre on 0.7 s and 0.3 s, about 178 and
  // 162 Hz. Without this a flat output would prove nothing.
  EXPECT_GT(pitch_between(glide, rate, 0.6, 0.8) - pitch_between(glide, rate, 0.2, 0.4), 10.0);
  EXPECT_NEAR(pitch_between(y, rate, 0.6, 0.8), pitch_between(y, rate, 0.2, 0.4), 1.5);
}

TEST(PitchFormantTempo, SilenceStaysSilentAtTheNewLength) {
  Preset p;
  p.tempo = 1.25f;
  p.pitch_semitones = 4;
  const std::vector<float> y = shifted(std::vector<float>(16000, 0.0f), 16000, p);
  // Exact equality: 16,000 / 1.25 = 12,800 samples, with no residue from overlapping grains or
  // from dividing by a zero level.
  EXPECT_EQ(y, std::vector<float>(12800, 0.0f));
}

TEST(PitchMarks, VoicedMarksFollowThePeriodAndUnvoicedOnesTenMilliseconds) {
  const std::vector<float> silence(4800, 0.0f);
  const std::vector<PitchMark> quiet = find_pitch_marks(silence, 48000, track_pitch(silence, 48000, kTracking));
  ASSERT_EQ(quiet.size(), 10u);
  for (std::size_t i = 0; i < quiet.size(); ++i) {
    EXPECT_EQ(quiet[i].position, 480 * i);
    EXPECT_FALSE(quiet[i].voiced);
  }

  const std::vector<float> tone = testing::sine(200, 48000, 24000, 0.5);
  const std::vector<PitchMark> marks = find_pitch_marks(tone, 48000, track_pitch(tone, 48000, kTracking));
  std::size_t voiced = 0;
  for (std::size_t i = 1; i + 1 < marks.size(); ++i) {
    // The distance across a change between voiced and unvoiced is not a period, so such pairs are
    // left out.
    if (!marks[i].voiced || !marks[i - 1].voiced) continue;
    ++voiced;
    EXPECT_NEAR(double(marks[i].position - marks[i - 1].position), 240.0, 1.0);
    // On the sine's crest: a quarter period after each zero crossing.
    EXPECT_NEAR(tone[marks[i].position], 0.5, 1e-3);
  }
  // Keeps the loop from passing by skipping everything. Half a second holds 100 periods, and the
  // frames with enough samples after them cover about 0.45 s, or 90.
  EXPECT_GT(voiced, 80u);
}

}  // namespace
}  // namespace velaro::voicefx
