/*
 * Pins the exact behaviour of parse_wav and encode_wav, including every error text a caller may
 * see. Inputs are put together byte by byte from the chunk helpers, so a test can declare sizes,
 * tags or formats that disagree with the bytes that follow. Parsed audio is one channel of floats,
 * whatever the input's channel count. The encoder tests compare whole files with the same helpers,
 * and the last one joins both directions to show that a round trip is not exact.
 */
#include "voicefx/wav.h"

#include <cmath>
#include <cstring>
#include <limits>

#include <gtest/gtest.h>

#include "signals.h"
#include "support/failure.h"

namespace velaro::voicefx {
namespace VELARO_FILE_SCOPE {

using testing::chunk;
using testing::chunk_with_size;
using testing::fmt_body;
using testing::fmt_extensible_body;
using testing::pcm16_bytes;
using testing::riff;

// Format 1 (PCM), one channel, 16000 Hz, 16 bits: the valid starting point for cases whose fault
// lies elsewhere.
const Bytes kFmtMono = chunk("fmt ", fmt_body(1, 1, 16000, 16));

// The parsed audio is dropped, since only the text of the failure matters to the callers.
std::string error_of(const Bytes& wav) {
  return velaro::testing::failure_of([&] { parse_wav(wav); });
}

// One row of the refusal table. The text in error must match in full, and what only labels the row
// when an expectation fails.
struct Refusal {
  const char* what;
  Bytes wav;
  const char* error;
};

TEST(ParseWav, RefusesWithItsTexts) {
  const Bytes samples = pcm16_bytes({1, 2});
  Bytes no_wave = riff({kFmtMono});
  // Byte 8 is the first of the form type, after "RIFF" and its four size bytes, so one lowercase
  // letter shows that the tag is matched by case.
  no_wave[8] = 'w';
  Bytes short_fmt = riff({});
  // The chunk promises 16 bytes and brings 10.
  append(short_fmt, chunk_with_size("fmt ", 16, Bytes(10, 0)));
  Bytes short_extensible = riff({});
  // Format 0xFFFE keeps its real format in the extension. The chunk declares 40 bytes but carries
  // only the plain 16-byte body, so the sub-format is not there to read.
  append(short_extensible, chunk_with_size("fmt ", 40, fmt_body(0xFFFE, 1, 16000, 16)));

  // Rows next to each other mark where one error gives way to the next. Eleven bytes are no wav
  // file, while the twelve of a bare header are one without data. Seven bytes after the fmt chunk
  // cannot hold an eight-byte chunk header, so they count as no data. Audio shorter than one frame
  // is "empty wav": one byte of a two-byte mono frame, or three of a four-byte stereo frame. For
  // an extensible format the message names the sub-format, as in 3/16.
  const std::vector<Refusal> cases = {
      {"empty", {}, "not a wav file"},
      {"eleven bytes", [] { Bytes b = riff({}); b.pop_back(); return b; }(), "not a wav file"},
      {"not RIFF", Bytes{'R', 'I', 'F', 'X', 0, 0, 0, 0, 'W', 'A', 'V', 'E'}, "not a wav file"},
      {"not WAVE", no_wave, "not a wav file"},
      {"header only", riff({}), "wav has no data"},
      {"fmt but no data", riff({kFmtMono}), "wav has no data"},
      {"seven bytes after fmt", [&] { Bytes b = riff({kFmtMono}); b.resize(b.size() + 7, 0); return b; }(),
       "wav has no data"},
      {"fmt body cut short", short_fmt, "wav truncated"},
      {"extensible fmt without its sub-format", short_extensible, "wav truncated"},
      {"data before fmt", riff({chunk("data", samples), kFmtMono}), "wav data before fmt"},
      {"no channels", riff({chunk("fmt ", fmt_body(1, 0, 16000, 16)), chunk("data", samples)}), "bad wav format"},
      {"rate 999", riff({chunk("fmt ", fmt_body(1, 1, 999, 16)), chunk("data", samples)}), "bad wav format"},
      {"rate 192001", riff({chunk("fmt ", fmt_body(1, 1, 192001, 16)), chunk("data", samples)}), "bad wav format"},
      {"24-bit PCM", riff({chunk("fmt ", fmt_body(1, 1, 16000, 24)), chunk("data", Bytes(6, 0))}),
       "unsupported wav sample format 1/24"},
      {"8-bit PCM", riff({chunk("fmt ", fmt_body(1, 1, 16000, 8)), chunk("data", Bytes(6, 0))}),
       "unsupported wav sample format 1/8"},
      {"64-bit float", riff({chunk("fmt ", fmt_body(3, 1, 16000, 64)), chunk("data", Bytes(16, 0))}),
       "unsupported wav sample format 3/64"},
      {"extensible float with 16 bits",
       riff({chunk("fmt ", fmt_extensible_body(3, 1, 16000, 16)), chunk("data", samples)}),
       "unsupported wav sample format 3/16"},
      {"one byte of 16-bit audio", riff({kFmtMono, chunk("data", Bytes{7})}), "empty wav"},
      {"three bytes of stereo 16-bit audio",
       riff({chunk("fmt ", fmt_body(1, 2, 16000, 16)), chunk("data", Bytes{1, 2, 3})}), "empty wav"},
  };
  for (const Refusal& c : cases) EXPECT_EQ(error_of(c.wav), c.error) << c.what;
}

// Counterpart of the refused rates 999 and 192001: both limits are themselves allowed.
TEST(ParseWav, AcceptsTheRatesAtItsBounds) {
  for (const std::uint32_t rate : {1000u, 192000u}) {
    const Audio audio = parse_wav(riff({chunk("fmt ", fmt_body(1, 1, rate, 16)), chunk("data", pcm16_bytes({5}))}));
    EXPECT_EQ(audio.sample_rate, rate);
    EXPECT_EQ(audio.samples.size(), 1u);
  }
}

TEST(ParseWav, SixteenBitValuesScaleBy2ToTheMinus15) {
  const Audio audio = parse_wav(riff({kFmtMono, chunk("data", pcm16_bytes({-32768, 32767, 16384, 0, -1}))}));
  EXPECT_EQ(audio.sample_rate, 16000u);
  // Exact comparison works because a 16-bit integer divided by 32768 has an exact float value, for
  // example 16384 / 32768 = 0.5.
  EXPECT_EQ(audio.samples, (std::vector<float>{-1.0f, 32767.0f / 32768.0f, 0.5f, 0.0f, -1.0f / 32768.0f}));
}

TEST(ParseWav, DataSizeBeyondTheFileOrZeroReadsToTheEnd) {
  const Bytes body = pcm16_bytes({100, 200, 300});
  // The body holds 6 bytes. 1000 and 0xFFFFFFFF overshoot it, 0 is read as "up to the end", and 6
  // is exact, so each gives three samples. The largest value also covers a size that would wrap if
  // added to an offset in 32 bits.
  for (const std::uint32_t declared : {1000u, 0u, 0xFFFFFFFFu, 6u}) {
    Bytes wav = riff({kFmtMono});
    append(wav, chunk_with_size("data", declared, body));
    EXPECT_EQ(parse_wav(wav).samples.size(), 3u) << declared;
  }
  Bytes shorter = riff({kFmtMono});
  append(shorter, chunk_with_size("data", 4, body));
  // A nonzero size that fits is obeyed: 4 bytes are two samples, and the third is left out.
  EXPECT_EQ(parse_wav(shorter).samples.size(), 2u);
}

TEST(ParseWav, SkipsOtherChunksAndPadBytes) {
  // The bodies of 3 and 9 bytes are odd, and RIFF pads such chunks to an even length. A parser
  // that forgot the pad byte would look for the next chunk tag one byte too early.
  const Bytes wav = riff({chunk("junk", Bytes{1, 2, 3}), kFmtMono, chunk("LIST", Bytes(9, 'x')),
                          chunk("data", pcm16_bytes({16384}))});
  EXPECT_EQ(parse_wav(wav).samples, std::vector<float>{0.5f});
}

TEST(ParseWav, ExtensiblePcmReadsLikePlainPcm) {
  const Bytes data = chunk("data", pcm16_bytes({-16384, 8192}));
  EXPECT_EQ(parse_wav(riff({chunk("fmt ", fmt_extensible_body(1, 1, 22050, 16)), data})).samples,
            parse_wav(riff({chunk("fmt ", fmt_body(1, 1, 22050, 16)), data})).samples);
}

// The first fmt is 24-bit, which is refused when data follows it. Here it does no harm, so a
// format is not judged before a later fmt has had the chance to replace it.
TEST(ParseWav, ALaterFmtReplacesAnEarlierOne) {
  const Audio audio = parse_wav(
      riff({chunk("fmt ", fmt_body(1, 1, 8000, 24)), chunk("fmt ", fmt_body(1, 2, 44100, 16)),
            chunk("data", pcm16_bytes({16384, -16384, 16384, 8192}))}));
  EXPECT_EQ(audio.sample_rate, 44100u);
  // Stereo frames are averaged: (16384 - 16384) / 2 = 0, and (16384 + 8192) / 2 = 12288, which is
  // 0.375 of 32768.
  EXPECT_EQ(audio.samples, (std::vector<float>{0.0f, 0.375f}));
}

TEST(ParseWav, AveragesChannelsAndDropsAPartialFrame) {
  // Three channels, two whole frames and two stray bytes.
  Bytes data = pcm16_bytes({3000, 6000, 9000, -3000, -3000, 0});
  data.insert(data.end(), {1, 2});
  const Audio audio = parse_wav(riff({chunk("fmt ", fmt_body(1, 3, 16000, 16)), chunk("data", data)}));
  // A frame is 3 channels of 2 bytes, so 14 bytes hold two frames and 2 bytes over.
  ASSERT_EQ(audio.samples.size(), 2u);
  // The mean of 3000, 6000 and 9000 is 6000. The comparison allows for rounding because dividing
  // by three need not be exact in float.
  EXPECT_FLOAT_EQ(audio.samples[0], 6000.0f / 32768.0f);
  EXPECT_FLOAT_EQ(audio.samples[1], -2000.0f / 32768.0f);
}

TEST(ParseWav, FloatSamplesAreClampedAndNonFiniteOnesZeroed) {
  Bytes data;
  for (const float v : {0.25f, 1.5f, -3.0f, std::numeric_limits<float>::infinity(),
                        std::numeric_limits<float>::quiet_NaN(), -0.75f}) {
    std::uint32_t bits = 0;
    std::memcpy(&bits, &v, 4);
    // Wav files store the low byte first, whatever the byte order of the machine that runs the
    // test.
    for (int i = 0; i < 4; ++i) data.push_back(static_cast<std::uint8_t>(bits >> (8 * i)));
  }
  const Audio audio = parse_wav(riff({chunk("fmt ", fmt_body(3, 1, 48000, 32)), chunk("data", data)}));
  // Infinity becomes 0, not 1, so the check for non-finite values has to come before the clamp.
  EXPECT_EQ(audio.samples, (std::vector<float>{0.25f, 1.0f, -1.0f, 0.0f, 0.0f, -0.75f}));
}

TEST(ParseWav, SeventySecondsIsTheLongestRecording) {
  const std::uint32_t rate = 48000;
  const auto wav_of = [&](std::size_t frames) {
    return riff({chunk("fmt ", fmt_body(1, 1, rate, 16)), chunk("data", Bytes(2 * frames, 0))});
  };
  // 70 s at 48000 Hz are 3360000 frames. One frame more is refused rather than cut off.
  EXPECT_EQ(parse_wav(wav_of(3360000)).samples.size(), 3360000u);
  EXPECT_EQ(error_of(wav_of(3360001)), "wav too long");
}

TEST(EncodeWav, WritesTheFixedHeader) {
  const Bytes wav = encode_wav(44100, {0.0f, 0.5f, -1.0f});
  // The derived fields: 42 is the file size 50 less the first 8 bytes, 0xAC44 is 44100, 0x00015888
  // is the byte rate 44100 * 2 = 88200, and 6 is the data size of three samples.
  const Bytes header = {'R', 'I', 'F', 'F', 42, 0, 0, 0, 'W', 'A', 'V', 'E', 'f', 'm', 't', ' ', 16, 0, 0, 0,
                        1, 0, 1, 0, 0x44, 0xAC, 0, 0, 0x88, 0x58, 0x01, 0, 2, 0, 16, 0, 'd', 'a', 't', 'a', 6, 0, 0, 0};
  ASSERT_EQ(wav.size(), 50u);
  EXPECT_EQ(Bytes(wav.begin(), wav.begin() + 44), header);
  // No samples is valid input and gives the 44-byte header alone.
  EXPECT_EQ(encode_wav(8000, {}).size(), 44u);
}

TEST(EncodeWav, ScalesBy32767AndRoundsHalvesAwayFromZero) {
  const std::vector<float> in = {-1.0f, 1.0f, 1.5f, -7.0f, 0.5f, -0.5f, 32767.0f / 32768.0f,
                                 std::numeric_limits<float>::quiet_NaN(), -std::numeric_limits<float>::infinity(),
                                 0.0f};
  // 0.5 * 32767 = 16383.5 rounds to 16384, and -0.5 goes to -16384. Values beyond full scale are
  // clamped, and NaN becomes 0. Minus infinity is clamped to -32767 here, whereas parse_wav turns
  // infinity into 0.
  const std::vector<std::int16_t> expected = {-32767, 32767, 32767, -32767, 16384, -16384, 32766, 0, -32767, 0};
  EXPECT_EQ(encode_wav(16000, in), riff({chunk("fmt ", fmt_body(1, 1, 16000, 16)),
                                         chunk("data", pcm16_bytes(expected))}));
}

TEST(EncodeWav, MinusFullScaleReadsBackAsMinusOneAndIsWrittenAs32767) {
  const Audio audio = parse_wav(riff({kFmtMono, chunk("data", pcm16_bytes({-32768, 32767}))}));
  // Reading divides by 32768 and writing multiplies by 32767, so 32767 comes back as 32766 and
  // -32768 as -32767.
  EXPECT_EQ(encode_wav(16000, audio.samples), riff({kFmtMono, chunk("data", pcm16_bytes({-32767, 32766}))}));
}

}  // namespace
}  // namespace velaro::voicefx
