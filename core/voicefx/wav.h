#pragma once

#include <cstdint>
#include <vector>

#include "base/bytes.h"

// RIFF/WAVE in memory: any PCM-16 or float-32 recording in, one channel of
// float samples out; mono 16-bit PCM written back.
namespace velaro::voicefx {

struct Audio {
  std::vector<float> samples;  // finite, within [-1, 1]
  std::uint32_t sample_rate = 0;
};

// Averages every frame's channels into one sample. Fails with the reader's
// texts: "not a wav file", "wav has no data", "wav truncated", "wav data
// before fmt", "bad wav format", "unsupported wav sample format F/B",
// "empty wav", "wav too long" (more than 70 seconds).
Audio parse_wav(ByteView wav);

// A 44-byte header and the samples as signed 16-bit integers (x 32,767,
// rounded half away from zero); not-a-number samples become 0.
Bytes encode_wav(std::uint32_t sample_rate, const std::vector<float>& samples);

}  // namespace velaro::voicefx
