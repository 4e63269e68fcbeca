#include "voicefx/reverb.h"

#include <algorithm>
#include <cmath>

#include <gtest/gtest.h>

#include "signals.h"

namespace velaro::voicefx {
namespace VELARO_FILE_SCOPE {

constexpr std::uint32_t kRate = 48000;

std::size_t first_non_zero(const std::vector<float>& x) {
  return static_cast<std::size_t>(std::find_if(x.begin(), x.end(), [](float v) { return v != 0.0f; }) - x.begin());
}

TEST(Reverb, LengthensByHalfTheDecayUpToOneSecond) {
  const std::vector<float> x = testing::voiced_tone(150, kRate, 4800, 0.5);
  const struct {
    float decay;
    std::size_t tail;
  } cases[] = {{1.8f, 43200}, {0.4f, 9600}, {5.0f, 48000}, {0.0f, 0}};
  for (const auto& c : cases) EXPECT_EQ(reverb(x, kRate, {"room", c.decay, 0, 0.1f}).size(), x.size() + c.tail);
}

TEST(Reverb, PredelayAndCombDelaysPlaceTheFirstEcho) {
  // With the wet signal only, an impulse first comes back after the pre-delay
  // plus the shortest comb: 29.7 ms (1425 samples), or 1.5 times that in a hall (2138).
  std::vector<float> impulse(100, 0.0f);
  impulse[0] = 1.0f;
  EXPECT_EQ(first_non_zero(reverb(impulse, kRate, {"room", 1.0f, 20, 1.0f})), 960u + 1425u);
  EXPECT_EQ(first_non_zero(reverb(impulse, kRate, {"hall", 1.0f, 20, 1.0f})), 960u + 2138u);
  for (const char* type : {"Hall", "", "cathedral"})
    EXPECT_EQ(reverb(impulse, kRate, {type, 1.0f, 20, 0.3f}), reverb(impulse, kRate, {"room", 1.0f, 20, 0.3f}));
}

TEST(Reverb, DryPathIsNotDelayedAndMixIsClamped) {
  const std::vector<float> x = testing::voiced_tone(150, kRate, 2000, 0.5);
  const std::vector<float> dry = reverb(x, kRate, {"room", 0.4f, 50, 0.0f});
  EXPECT_EQ(std::vector<float>(dry.begin(), dry.begin() + 2000), x);
  EXPECT_TRUE(std::all_of(dry.begin() + 2000, dry.end(), [](float v) { return v == 0.0f; }));
  EXPECT_EQ(reverb(x, kRate, {"room", 0.4f, 0, 3.0f}), reverb(x, kRate, {"room", 0.4f, 0, 1.0f}));
}

TEST(Reverb, FeedbackFollowsTheDecayTimeNotTheTail) {
  // Decay 5 s keeps a one-second tail, and 0.2 s after an impulse it has lost
  // about 2.4 dB where a decay of 0.5 s has lost 24 dB.
  std::vector<float> impulse(100, 0.0f);
  impulse[0] = 1.0f;
  const std::vector<float> long_decay = reverb(impulse, kRate, {"room", 5.0f, 0, 1.0f});
  const std::vector<float> short_decay = reverb(impulse, kRate, {"room", 0.5f, 0, 1.0f});
  ASSERT_EQ(long_decay.size(), 100u + kRate);
  const auto level_near_200ms = [](const std::vector<float>& y) {
    return testing::rms(std::span<const float>(y).subspan(kRate * 3 / 20, kRate / 10));
  };
  EXPECT_GT(level_near_200ms(long_decay), 5 * level_near_200ms(short_decay));
}

}  // namespace
}  // namespace velaro::voicefx
