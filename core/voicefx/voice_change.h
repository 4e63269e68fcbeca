#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "base/bytes.h"
#include "voicefx/builtin_presets.h"
#include "voicefx/voice_config.h"

// The voice changer: a recording through one preset's fixed chain of stages.
namespace velaro::voicefx {

// Runs the chain on one channel of samples at `sample_rate`: pitch analysis,
// pitch/formant/tempo (with the vibrato), tremolo, breath noise, saturation,
// comb filter, bit crush, equaliser, compressor, reverb, loudness with the
// output gain, limiter. Absent sections are skipped.
std::vector<float> apply_voice_preset(const std::vector<float>& x, std::uint32_t sample_rate, const Global& global,
                                      const Preset& preset);

// Parses `config`, picks the preset, reads the WAV, runs the chain and writes a
// mono 16-bit WAV at the input's rate. Errors: "bad voice presets: …",
// "unknown voice preset: <id>" and the WAV reader's texts.
Bytes voice_change(ByteView wav, std::string_view preset_id, std::string_view config = VOICE_PRESETS_JSON);

// Resamples a recording down to `target_rate` (8,000 to 48,000 Hz, otherwise
// "bad target rate"); one at or below the target is written back at its own rate.
Bytes voice_downsample(ByteView wav, std::uint32_t target_rate);

}  // namespace velaro::voicefx
