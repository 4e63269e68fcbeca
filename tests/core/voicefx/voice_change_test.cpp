/*
 * Runs whole recordings through voice_change, from WAV bytes and a preset id to WAV bytes. A table
 * of built-in voices drives two parameterised tests for length, pitch, peak level, repeatability
 * and silence. The remaining cases cover channel mixing, which error is reported first, and the
 * independence of the output from configuration keys that have no effect. Built-in presets apply
 * unless a test passes its own JSON text.
 */
#include "voicefx/voice_change.h"

#include <algorithm>
#include <cmath>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "signals.h"
#include "support/failure.h"

namespace velaro::voicefx {
namespace VELARO_FILE_SCOPE {

constexpr std::uint32_t kRate = 48000;

// Returns the error text of one call; a different configuration can be passed to provoke faults in
// it.
std::string error_of(const Bytes& wav, const std::string& preset, std::string_view config = VOICE_PRESETS_JSON) {
  return velaro::testing::failure_of([&] { voice_change(wav, preset, config); });
}

struct Voice {
  const char* id;
  // For example loli's tempo of 1.08 gives 44,444, and a reverb decay of 0.4 s adds 9,600.
  std::size_t length;  // samples out of one second at 48 kHz
  double semitones;    // the pitch shift, or
  // Zero means that semitones applies; a positive value replaces it.
  double fixed_hz;     // the pitch that every voiced grain gets
};

// floor(48,000 / tempo) plus floor(min(decay, 2) x 0.5 x 48,000) for a reverb.
const Voice kVoices[] = {
    {"loli", 44444, 9, 0},        {"uncle", 50526 + 9600, -4, 0}, {"hk_witty", 40677, 2, 0},
    {"hk_honest", 56470, -1.5, 0}, {"robot", 48000, 0, 130},        {"monster", 53333 + 43200, -9, 0},
};

class EachVoice : public ::testing::TestWithParam<Voice> {};

TEST_P(EachVoice, ShiftsThePitchOfAVoicedToneAtItsLengthAndRepeatsItself) {
  const Voice& v = GetParam();
  // An amplitude of 0.3 leaves headroom in the input, so the peak found below is the chain's
  // doing.
  const Bytes in = testing::pcm16_wav(kRate, 1, testing::voiced_tone(150, kRate, kRate, 0.3));
  const Bytes out = voice_change(in, v.id);
  const testing::Pcm16 pcm = testing::read_pcm16(out);
  EXPECT_EQ(pcm.channels, 1u);
  EXPECT_EQ(pcm.sample_rate, kRate);
  EXPECT_EQ(pcm.bits, 16u);
  ASSERT_EQ(pcm.samples.size(), v.length);

  // For loli this is 150 x 2^(9/12), about 252 Hz; for robot it is 130 Hz whatever the input
  // pitch.
  const double expected = v.fixed_hz > 0 ? v.fixed_hz : 150 * std::exp2(v.semitones / 12);
  // Limits the length to 56,470 so that a reverb tail does not shift the window. For monster,
  // samples 16,941 to 39,529 are measured, well inside its 53,333 samples before the tail.
  const std::size_t voiced_length = std::min(v.length, static_cast<std::size_t>(kRate / 0.85));
  const std::span<const float> middle =
      std::span<const float>(pcm.samples).subspan(voiced_length * 3 / 10, voiced_length * 4 / 10);
  EXPECT_NEAR(12 * std::log2(testing::measure_pitch(middle, kRate) / expected), 0.0, 0.3);

  const double peak = std::abs(*std::max_element(pcm.samples.begin(), pcm.samples.end(),
                                                 [](float a, float b) { return std::abs(a) < std::abs(b); }));
  // -1 dBFS is 10^(-1/20) = 0.89125; the limit sits just above it to leave room for 16-bit
  // rounding.
  EXPECT_LE(peak, 0.8913);
  // Byte equality demands that noise and jitter start from the same state in each call and that
  // nothing carries over from the last one.
  EXPECT_EQ(voice_change(in, v.id), out);
}

TEST_P(EachVoice, SilenceComesBackAsSilence) {
  const Voice& v = GetParam();
  const testing::Pcm16 pcm =
      testing::read_pcm16(voice_change(testing::pcm16_wav(kRate, 1, std::vector<float>(kRate, 0.0f)), v.id));
  // Exact zeros: neither added noise, loudness gain nor the reverb tail may bring up a single
  // 16-bit step.
  EXPECT_EQ(pcm.samples, std::vector<float>(v.length, 0.0f));
}

// The id becomes part of the test name, where GoogleTest accepts just letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(BuiltIn, EachVoice, ::testing::ValuesIn(kVoices),
                         [](const auto& test) { return std::string(test.param.id); });

TEST(VoiceChange, StereoInputComesBackMonoAtItsOwnRate) {
  std::vector<float> stereo;
  // Two unequal channels of 8,820 frames; the expected length counts frames, not the 17,640
  // interleaved values.
  for (const float v : testing::voiced_tone(120, 44100, 8820, 0.3)) stereo.insert(stereo.end(), {v, v * 0.5f});
  const testing::Pcm16 pcm = testing::read_pcm16(voice_change(testing::pcm16_wav(44100, 2, stereo), "hk_witty"));
  EXPECT_EQ(pcm.channels, 1u);
  EXPECT_EQ(pcm.sample_rate, 44100u);
  EXPECT_EQ(pcm.samples.size(), 7474u);  // floor(8,820 / 1.18)
}

TEST(VoiceChange, ThePresetIsChosenBeforeTheRecordingIsRead) {
  const Bytes wav = testing::pcm16_wav(16000, 1, std::vector<float>(160, 0.0f));
  EXPECT_EQ(error_of(wav, "Loli"), "unknown voice preset: Loli");
  EXPECT_EQ(error_of(wav, ""), "unknown voice preset: ");
  // Both arguments are wrong and the preset is the one reported; with a known preset the same four
  // bytes give the WAV error.
  EXPECT_EQ(error_of(Bytes{'R', 'I', 'F', 'F'}, "nope"), "unknown voice preset: nope");
  EXPECT_EQ(error_of(Bytes{'R', 'I', 'F', 'F'}, "loli"), "not a wav file");
  EXPECT_EQ(error_of(testing::riff({testing::chunk("fmt ", testing::fmt_body(1, 1, 16000, 16))}), "robot"),
            "wav has no data");
}

TEST(VoiceChange, AConfigurationFaultFailsEveryCall) {
  auto doc = nlohmann::ordered_json::parse(VOICE_PRESETS_JSON);
  // Whichever preset a call asks for, the whole document is parsed before the lookup, so one
  // missing id makes requests for other voices fail with the same text.
  doc["presets"][3].erase("id");
  const std::string broken = doc.dump();
  const Bytes wav = testing::pcm16_wav(16000, 1, std::vector<float>(160, 0.0f));
  const std::string error = error_of(wav, "loli", broken);
  EXPECT_EQ(error.rfind("bad voice presets: missing field `id` at line 1 column ", 0), 0u) << error;
  EXPECT_EQ(error_of(wav, "monster", broken), error);
}

// Drops every key that nothing reads, at any depth.
void drop_unread(nlohmann::ordered_json& j) {
  static const char* const kUnread[] = {"version", "name", "no_formant_fallback", "sample_rate_hz",
                                        "chain_order", "algorithm", "max_diff_between_presets_db"};
  if (j.is_object()) {
    for (auto it = j.begin(); it != j.end();) {
      const std::string& key = it.key();
      const bool unread = key.starts_with("_") || std::find(std::begin(kUnread), std::end(kUnread), key) != std::end(kUnread);
      // erase returns the element after the removed one, so the iterator advances in one of the
      // two ways, and neighbouring unread keys are both caught.
      it = unread ? j.erase(it) : std::next(it);
    }
  }
  // Runs after the removal, so dropped subtrees are not visited; arrays are entered too, which
  // reaches the objects inside "presets".
  if (j.is_structured()) {
    for (auto& child : j) drop_unread(child);
  }
}

TEST(VoiceChange, KeysThatNothingReadsDoNotChangeTheOutput) {
  auto stripped = nlohmann::ordered_json::parse(VOICE_PRESETS_JSON);
  drop_unread(stripped);
  auto decorated = nlohmann::ordered_json::parse(VOICE_PRESETS_JSON);
  // The listed order of effects is data that nothing reads, so reversing it must leave the
  // processing order as it was.
  std::reverse(decorated["global"]["chain_order"].begin(), decorated["global"]["chain_order"].end());
  decorated["global"]["limiter"]["_extra"] = {{"nested", {1, 2, nullptr}}};
  for (auto& preset : decorated["presets"]) preset["unknown_effect"] = {{"mix", 1.0}};

  const Bytes wav = testing::pcm16_wav(16000, 1, testing::voiced_tone(140, 16000, 4000, 0.3));
  for (const std::string_view id : VOICE_PRESET_IDS) {
    const Bytes reference = voice_change(wav, id);
    EXPECT_EQ(voice_change(wav, id, stripped.dump()), reference) << id;
    // Indented output moves every key to another line and column, so layout is shown to be
    // irrelevant as well.
    EXPECT_EQ(voice_change(wav, id, decorated.dump(2)), reference) << id;
  }
}

}  // namespace
}  // namespace velaro::voicefx
