#pragma once

#include <optional>
#include <vector>

#include "voicefx/voice_config.h"

// Biquad filters after the Audio EQ Cookbook, in direct form I.
namespace velaro::voicefx {

// Already divided by a0.
struct BiquadCoefficients {
  float b0 = 1;
  float b1 = 0;
  float b2 = 0;
  float a1 = 0;
  float a2 = 0;
};

// The band's coefficients at `sample_rate`; nothing for a type other than
// "peak", "lowpass", "highpass", "lowshelf" or "highshelf".
std::optional<BiquadCoefficients> biquad_coefficients(float sample_rate, const Eq& band);

// Runs the filter over the signal from zero state.
std::vector<float> biquad_process(std::vector<float> x, const BiquadCoefficients& c);

// Designs the band's filter and returns the filtered signal (the signal as it
// is for an unknown type).
std::vector<float> design_biquad(std::vector<float> x, float sample_rate, const Eq& band);

}  // namespace velaro::voicefx
