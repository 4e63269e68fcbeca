/*
 * Tests parsing of the preset document and lookup by id. Small documents are assembled from a
 * valid global section and a piece of presets text, so each fault stands alone in otherwise good
 * input. Error texts are compared whole, including line and column, and the expected column is
 * mostly computed by searching the document for the offending text. Other cases check the built-in
 * document, default values and escape decoding.
 */
#include "voicefx/voice_config.h"

#include <gtest/gtest.h>

#include "support/failure.h"
#include "voicefx/builtin_presets.h"

namespace velaro::voicefx {
namespace VELARO_FILE_SCOPE {

const std::string kGlobal =
    R"("global":{"pitch_tracking":{"f0_min_hz":60,"f0_max_hz":500,"frame_ms":40,"hop_ms":10,)"
    R"("median_window_sec":1.5},"loudness":{"target_lufs":-16},"limiter":{"ceiling_dbfs":-1,"release_ms":50}})";

// The global section comes first, so a search for text in the presets has to start behind it.
std::string document(const std::string& presets) { return "{" + kGlobal + R"(,"presets":[)" + presets + "]}"; }

std::string error_of(const std::string& doc) {
  return velaro::testing::failure_of([&] { parse_voice_config(doc); });
}

// The expected error text for a fault at a byte offset of a one-line document.
std::string at_offset(const std::string& message, std::size_t offset) {
  // Offsets count from 0 and columns from 1.
  return "bad voice presets: " + message + " at line 1 column " + std::to_string(offset + 1);
}

TEST(VoiceConfig, BuiltInDocumentHoldsTheSixPresetsInOrder) {
  const Config config = parse_voice_config();
  ASSERT_EQ(config.presets.size(), VOICE_PRESET_IDS.size());
  // Order matters here: the id list and the document have to agree position by position.
  for (std::size_t i = 0; i < VOICE_PRESET_IDS.size(); ++i) EXPECT_EQ(config.presets[i].id, VOICE_PRESET_IDS[i]);

  EXPECT_EQ(config.global.pitch_tracking.f0_min_hz, 60.0f);
  EXPECT_EQ(config.global.pitch_tracking.median_window_sec, 1.5f);
  EXPECT_EQ(config.global.loudness.target_lufs, -16.0f);
  EXPECT_EQ(config.global.limiter.ceiling_dbfs, -1.0f);

  const Preset& loli = find_voice_preset(config, "loli");
  EXPECT_EQ(loli.tempo, 1.08f);
  // Stops the test here if a section is absent, since the lines below dereference these optionals.
  ASSERT_TRUE(loli.target_pitch && loli.vibrato && loli.breath_noise);
  EXPECT_FALSE(loli.target_pitch->enabled);
  ASSERT_EQ(loli.eq.size(), 3u);
  EXPECT_EQ(loli.eq[0].type, "highpass");
  EXPECT_EQ(loli.eq[0].gain_db, 0.0f);
  EXPECT_EQ(loli.eq[2].freq_hz, 10000.0f);

  const Preset& robot = find_voice_preset(config, "robot");
  EXPECT_EQ(robot.fixed_f0_hz, 130.0f);
  ASSERT_TRUE(robot.bitcrush);
  EXPECT_EQ(robot.bitcrush->bit_depth, 12u);
  EXPECT_EQ(robot.comb_filter->delay_ms, 7.7f);

  const Preset& monster = find_voice_preset(config, "monster");
  ASSERT_TRUE(monster.reverb);
  EXPECT_EQ(monster.reverb->type, "hall");
  EXPECT_EQ(monster.reverb->predelay_ms, 20.0f);
  EXPECT_FALSE(monster.amp_mod->sync_with_vibrato);

  const Preset& witty = find_voice_preset(config, "hk_witty");
  // A preset without these sections leaves them empty, which differs from a section filled with
  // defaults.
  EXPECT_FALSE(witty.fixed_f0_hz || witty.target_pitch || witty.vibrato || witty.amp_mod || witty.breath_noise ||
               witty.saturation || witty.comb_filter || witty.bitcrush || witty.compressor || witty.reverb);
  EXPECT_EQ(witty.eq.size(), 2u);
}

TEST(VoiceConfig, DefaultsOptionalSectionsAndUnknownKeys) {
  // Unknown keys sit at the top level, in a preset and in an eq band. One holds the string "]}"
  // with an escaped quote before it, which a reader that just counts brackets would take for the
  // end. A null target_pitch or fixed_f0_hz counts as absent.
  const Config config = parse_voice_config(
      "{\"note\":[1,{\"x\":null}]," + kGlobal +
      R"(,"presets":[{"id":"a","_desc":{"deep":[true,"\"]}"]},"target_pitch":null,"fixed_f0_hz":null,)"
      R"("eq":[{"type":"peak","freq_hz":180.0,"what":1}],"vibrato":{"rate_hz":5,"depth_cents":10},)"
      R"("amp_mod":{"rate_hz":4,"depth":0.5},"reverb":{"decay_sec":1,"mix":0.5}},{"id":"b","eq":[]}]})");
  ASSERT_EQ(config.presets.size(), 2u);
  const Preset& a = config.presets[0];
  EXPECT_EQ(a.pitch_semitones, 0.0f);
  EXPECT_EQ(a.tempo, 1.0f);
  EXPECT_EQ(a.intonation_scale, 1.0f);
  EXPECT_EQ(a.output_gain_db, 0.0f);
  EXPECT_FALSE(a.target_pitch);
  EXPECT_FALSE(a.fixed_f0_hz);
  EXPECT_FALSE(a.compressor);
  ASSERT_EQ(a.eq.size(), 1u);
  EXPECT_EQ(a.eq[0].freq_hz, 180.0f);
  EXPECT_EQ(a.eq[0].gain_db, 0.0f);
  // Expected when a band names no q; gain_db likewise falls back to 0.
  EXPECT_EQ(a.eq[0].q, 0.707f);
  EXPECT_EQ(a.vibrato->rate_jitter_hz, 0.0f);
  EXPECT_FALSE(a.amp_mod->sync_with_vibrato);
  EXPECT_EQ(a.reverb->type, "");
  EXPECT_EQ(a.reverb->predelay_ms, 0.0f);
  EXPECT_TRUE(config.presets[1].eq.empty());
}

TEST(VoiceConfig, KeysAndTextsAreMatchedAfterTheirEscapesAreDecoded) {
  const Config config = parse_voice_config(document(R"({"\u0069d":"\u00e9\ud83d\ude00\n\/"})"));
  EXPECT_EQ(config.presets[0].id, "\xC3\xA9\xF0\x9F\x98\x80\n/");
}

TEST(VoiceConfig, FaultsCarryTheirLineAndColumn) {
  struct Fault {
    std::string presets;
    std::string message;
    std::string located_at;  // the first occurrence of this text marks the offending byte
    // Bytes to move on from the start of the match, for when the offending byte needs some text
    // before it to be found.
    std::size_t plus = 0;
  };
  // A wrong value is located at its first byte, a duplicate at the opening quote of its second
  // key, and a missing field at the brace that closes its object. Unlike target_pitch, eq may not
  // be null. 1e60 would fit a double but exceeds the float limit of about 3.4e38. In 01 the number
  // ends after the 0, so the 1 is the unexpected byte.
  const std::vector<Fault> faults = {
      {R"({"pitch_semitones":1})", "missing field `id`", "1}]", 1},
      {R"({"id":"a","eq":[],"eq":[]})", "duplicate field `eq`", R"("eq":[]})"},
      {R"({"id":"a","eq":null})", "invalid type: null, expected a sequence", "null"},
      {R"({"id":"a","bitcrush":{"bit_depth":12.0}})", "invalid type: floating point `12.0`, expected u32", "12.0"},
      {R"({"id":"a","bitcrush":{"bit_depth":-1}})", "invalid value: integer `-1`, expected u32", "-1"},
      {R"({"id":"a","bitcrush":{"bit_depth":4294967296}})", "invalid value: integer `4294967296`, expected u32",
       "4294967296"},
      {R"(5)", "invalid type: integer `5`, expected struct Preset", "5]"},
      {R"({"id":"a","tempo":"fast"})", "invalid type: string \"fast\", expected f32", "\"fast\""},
      {R"({"id":"a","saturation":{"mix":1,"drive_db":true}})", "invalid type: boolean `true`, expected f32",
       "true"},
      {R"({"id":"a","target_pitch":{"enabled":1}})", "invalid type: integer `1`, expected a boolean", "1}}"},
      {R"({"id":"a","reverb":{"type":"hall"}})", "missing field `decay_sec`", "}}", 0},
      {R"({"id":"a","tempo":1e60})", "number out of range", "1e60"},
      {R"({"id":"a","tempo":01})", "expected `,` or `}`", "1}"},
      {R"({"id":"a",})", "trailing comma", "}]"},
  };
  for (const Fault& f : faults) {
    const std::string doc = document(f.presets);
    // The search starts at "presets" because the global section also contains texts such as "}}"
    // and "-1", which would match too early.
    const std::size_t offset = doc.find(f.located_at, doc.find(R"("presets")")) + f.plus;
    EXPECT_EQ(error_of(doc), at_offset(f.message, offset)) << f.presets;
  }
}

TEST(VoiceConfig, DocumentLevelFaults) {
  EXPECT_EQ(error_of("[]"), at_offset("invalid type: sequence, expected struct Config", 0));
  // The x follows the added space, one byte past the end of the valid document.
  EXPECT_EQ(error_of(document("") + " x"), at_offset("trailing characters", document("").size() + 1));
  const std::string without_limiter = R"({"global":{"pitch_tracking":{"f0_min_hz":60,"f0_max_hz":500,"frame_ms":40,)"
                                      R"("hop_ms":10,"median_window_sec":1.5},"loudness":{"target_lufs":-16}},)"
                                      R"("presets":[]})";
  // The match begins at the brace closing loudness; one further is the brace closing global, where
  // the missing limiter is noticed.
  EXPECT_EQ(error_of(without_limiter),
            at_offset("missing field `limiter`", without_limiter.find(R"(}},"presets")") + 1));
  // Offset 13 is the final brace: 1 for the opening one, 9 for the quoted key, 1 for the colon and
  // 2 for the brackets.
  EXPECT_EQ(error_of(R"({"presets":[]})"), at_offset("missing field `global`", 13));
  EXPECT_EQ(error_of("{\n" + kGlobal + ",\n\"presets\": [\n  {\"name\": \"x\"}\n]}"),
            "bad voice presets: missing field `id` at line 4 column 15");
  // When the input ends early the column is one past the last byte: 10 bytes, column 11.
  EXPECT_EQ(error_of(R"({"global":)"), "bad voice presets: EOF while parsing a value at line 1 column 11");
}

TEST(FindVoicePreset, MatchesIdsByteForByteAndTakesTheFirst) {
  // Two presets may share an id without a parse error; lookup returns the earlier one, with tempo
  // 2.
  const Config config = parse_voice_config(document(R"({"id":"a","tempo":2},{"id":"a","tempo":3})"));
  EXPECT_EQ(find_voice_preset(config, "a").tempo, 2.0f);
  const Config builtin = parse_voice_config();
  // Case, surrounding spaces and the empty text all count as different ids, and the message
  // repeats the id unchanged.
  for (const std::string id : {"Loli", " loli", "loli ", ""}) {
    EXPECT_EQ(velaro::testing::failure_of([&] { find_voice_preset(builtin, id); }), "unknown voice preset: " + id);
  }
}

}  // namespace
}  // namespace velaro::voicefx
