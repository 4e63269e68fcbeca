#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "voicefx/voice_config.h"

namespace velaro::voicefx {

// The pitch of a recording, frame by frame (frames `hop` input samples apart).
struct PitchAnalysis {
  std::size_t hop = 1;
  std::vector<float> f0;            // five-point median smoothed, in Hz; 0 is unvoiced
  float median = 0;                 // of all voiced frames; 0 when none is voiced
  std::vector<float> local_median;  // of the voiced frames within the median window
};

// YIN on a copy reduced to about 12 kHz, its difference function summed over
// every second sample; only lags within [f0_min_hz, f0_max_hz] are chosen.
PitchAnalysis track_pitch(const std::vector<float>& x, std::uint32_t sample_rate, const Tracking& settings);

// The element at index count / 2 of the sorted values (the upper middle one
// for an even count); 0 for none. Reorders the values.
float median_of(std::span<float> values);

}  // namespace velaro::voicefx
