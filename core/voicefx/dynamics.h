#pragma once

#include <vector>

#include "voicefx/voice_config.h"

// The level stages at the end of the chain: compressor, loudness with the
// output gain, and the peak limiter. Each keeps the length of the signal.
namespace velaro::voicefx {

// Hard-knee downward compressor whose envelope is smoothed in decibels; no make-up gain.
std::vector<float> compress(std::vector<float> x, float sample_rate, const Compressor& settings);

// Brings the gated RMS level of 50 ms blocks (blocks more than 30 dB below the
// loudest are left out) to `target_lufs`, the correction held within
// [-30, +24] dB, plus `output_gain_db`. With no block above the gate nothing changes.
std::vector<float> normalize_loudness(std::vector<float> x, float sample_rate, const Loudness& loudness,
                                      float output_gain_db);

// Instant attack, exponential release and a hard ceiling; infinite and
// not-a-number samples become 0.
std::vector<float> limit(std::vector<float> x, float sample_rate, const Limiter& settings);

}  // namespace velaro::voicefx
