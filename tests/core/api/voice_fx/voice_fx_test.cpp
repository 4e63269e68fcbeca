/*
 * Builds a WAV in memory with tone_wav, feeds it to the voice functions and checks preset ids,
 * output sizes and the RIFF tag. The effects themselves are not judged: a changed voice only has
 * to come out as a file no shorter than its header.
 */
#include "api/voice_fx/voice_fx.h"

#include <cmath>

#include <gtest/gtest.h>

#include "base/error.h"
#include "support/failure.h"

namespace velaro::api {
namespace VELARO_FILE_SCOPE {

// A mono 16-bit PCM file of `count` samples of a 160 Hz tone at 16 kHz.
Bytes tone_wav(std::uint32_t count) {
  Bytes wav = {'R', 'I', 'F', 'F'};
  const auto put32 = [&](std::uint32_t v) {
    for (int i = 0; i < 4; ++i) wav.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
  };
  // The RIFF size leaves out its own first eight bytes, so it is the other 36 header bytes plus
  // two per sample: 3200 samples give 6436.
  put32(36 + 2 * count);
  wav.insert(wav.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' ', 16, 0, 0, 0, 1, 0, 1, 0});
  put32(16000);
  // Bytes per second: 16000 samples of two bytes each.
  put32(32000);
  wav.insert(wav.end(), {2, 0, 16, 0, 'd', 'a', 't', 'a'});
  put32(2 * count);
  for (std::uint32_t i = 0; i < count; ++i) {
    const auto v = static_cast<std::int16_t>(8000 * std::sin(2 * 3.141592653589793 * 160 * i / 16000));
    wav.push_back(static_cast<std::uint8_t>(v));
    wav.push_back(static_cast<std::uint8_t>(static_cast<std::uint16_t>(v) >> 8));
  }
  return wav;
}

TEST(VoicePresets, ListsTheSixIdsInTheirOrderEveryTime) {
  const std::vector<std::string> expected = {"loli", "uncle", "hk_witty", "hk_honest", "robot", "monster"};
  EXPECT_EQ(voice_presets(), expected);
  EXPECT_EQ(voice_presets(), expected);
}

TEST(VoiceChange, AcceptsEveryListedId) {
  const Bytes wav = tone_wav(3200);
  for (const std::string& id : voice_presets()) {
    const Bytes out = voice_change(wav, id);
    EXPECT_GE(out.size(), 44u) << id;
    EXPECT_EQ(Bytes(out.begin(), out.begin() + 4), (Bytes{'R', 'I', 'F', 'F'})) << id;
  }
  // Ids are matched with their case, so a listed id in capitals is refused.
  EXPECT_THROW(voice_change(wav, "LOLI"), Error);
}

TEST(VoiceDownsample, ResamplesToTheTargetRate) {
  const Bytes out = voice_downsample(tone_wav(3200), 8000);
  // 3200 samples at 16 kHz last 0.2 s, which is 1600 samples at 8 kHz.
  EXPECT_EQ(out.size(), 44u + 2 * 1600);
  EXPECT_EQ(testing::failure_of([] { voice_downsample(tone_wav(10), 48001); }), "bad target rate");
}

}  // namespace
}  // namespace velaro::api
