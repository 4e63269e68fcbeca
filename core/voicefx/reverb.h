#pragma once

#include <vector>

#include "voicefx/voice_config.h"

namespace velaro::voicefx {

// Four damped feedback combs in parallel, then two all-passes, mixed with the
// undelayed dry signal. The result is longer by floor(min(decay, 2) x 0.5 x sr)
// samples; "hall" stretches the comb delays by 1.5.
std::vector<float> reverb(const std::vector<float>& x, float sample_rate, const Reverb& settings);

}  // namespace velaro::voicefx
