#pragma once

#include <vector>

#include "voicefx/voice_config.h"

// The colouring stages: soft clipping, a feedback comb filter and bit crushing.
// Each keeps the length of the signal.
namespace velaro::voicefx {

// tanh soft clipping normalised to full scale, mixed with the dry signal.
std::vector<float> saturate(std::vector<float> x, const Saturation& settings);

// w[i] = x[i] + fb w[i - D]; the wet path is scaled by (1 - fb).
std::vector<float> comb_filter(std::vector<float> x, float sample_rate, const CombFilter& settings);

// Rounds every sample to steps of 2^-(bits - 1), bits within [2, 24].
std::vector<float> bitcrush(std::vector<float> x, const Bitcrush& settings);

}  // namespace velaro::voicefx
