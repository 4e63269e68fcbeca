/*
 * Runs the voice calls on generated square waves, awaiting their results on the test's thread, and
 * checks the WAV that comes back or the error text. Bad arguments surface as a CoreException out
 * of the await.
 */
#include "bindings/voice_fx.h"

#include <gtest/gtest.h>

#include <QtEndian>

#include "core_test_support.h"
#include "support/pcm_wav.h"

namespace velaro::app {
namespace VELARO_FILE_SCOPE {

using testing::await;

// A mono 16-bit WAV of a square wave.
QByteArray wav(std::uint32_t rate, int samples) {
  return velaro::testing::pcm16Wav(rate, 1, velaro::testing::squareWave(samples));
}

TEST(VoiceFxBindings, DownsamplingAndPresets) {
  EXPECT_TRUE(voicePresets().contains("robot"));
  // 4800 samples at 48000 Hz are a tenth of a second.
  const QByteArray resampled = await(voiceDownsample({.wav = wav(48000, 4800), .target_rate = 16000}));
  ASSERT_TRUE(resampled.startsWith("RIFF"));
  // A canonical WAV header holds the sample rate at byte 24, little-endian.
  EXPECT_EQ(qFromLittleEndian<std::uint32_t>(resampled.constData() + 24), 16000u);

  try {
    await(voiceDownsample({.wav = wav(48000, 480), .target_rate = 7999}));
    ADD_FAILURE() << "no exception";
  } catch (const CoreException& error) {
    EXPECT_EQ(error.message(), "bad target rate");
  }
  try {
    await(voiceChange({.wav = wav(16000, 1600), .preset = "choir"}));
    ADD_FAILURE() << "no exception";
  } catch (const CoreException& error) {
    EXPECT_EQ(error.message(), "unknown voice preset: choir");
  }
}

}  // namespace
}  // namespace velaro::app
