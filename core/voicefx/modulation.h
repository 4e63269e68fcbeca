#pragma once

#include <vector>

#include "voicefx/voice_config.h"

// The modulation stages that act on the level: tremolo and breath noise.
// Each keeps the length of the signal.
namespace velaro::voicefx {

// Tremolo: y = x (1 - (0.5 + 0.5 osc) depth) for the samples the oscillator
// covers. The oscillator is the vibrato's (when given and asked for) or its own.
std::vector<float> amp_mod(std::vector<float> x, float sample_rate, const AmpMod& settings,
                           const std::vector<float>* vibrato);

// Adds high-passed white noise at `level_db` (RMS), shaped by the voice's envelope.
std::vector<float> breath_noise(std::vector<float> x, float sample_rate, const Breath& settings);

}  // namespace velaro::voicefx
