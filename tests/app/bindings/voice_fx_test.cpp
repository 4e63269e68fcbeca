#include "bindings/voice_fx.h"

#include <gtest/gtest.h>

#include <QtEndian>

#include "core_test_support.h"

namespace velaro::app {
namespace {

using testing::await;

// A mono 16-bit WAV of a square wave.
QByteArray wav(std::uint32_t rate, int samples) {
  QByteArray data;
  for (int i = 0; i < samples; ++i) {
    const qint16 sample = (i / 20) % 2 ? 8000 : -8000;
    data.append(reinterpret_cast<const char*>(&sample), 2);
  }
  auto u32 = [](std::uint32_t v) {
    QByteArray b(4, '\0');
    qToLittleEndian(v, b.data());
    return b;
  };
  auto u16 = [](std::uint16_t v) {
    QByteArray b(2, '\0');
    qToLittleEndian(v, b.data());
    return b;
  };
  return "RIFF" + u32(36 + data.size()) + "WAVEfmt " + u32(16) + u16(1) + u16(1) + u32(rate) + u32(rate * 2) +
         u16(2) + u16(16) + "data" + u32(data.size()) + data;
}

TEST(VoiceFxBindings, DownsamplingAndPresets) {
  EXPECT_TRUE(voicePresets().contains("robot"));
  const QByteArray resampled = await(voiceDownsample({.wav = wav(48000, 4800), .target_rate = 16000}));
  ASSERT_TRUE(resampled.startsWith("RIFF"));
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
