#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "voicefx/pitch_tracking.h"
#include "voicefx/voice_config.h"

// Time-domain pitch-synchronous overlap-add: the recording re-synthesised with
// a new pitch contour, formant shift and tempo.
namespace velaro::voicefx {

struct PitchMark {
  std::size_t position;  // input sample index
  std::size_t period;    // samples
  bool voiced;
};

// One mark per period on the voiced stretches (placed on the largest sample
// near the expected position), one every 10 ms elsewhere.
std::vector<PitchMark> find_pitch_marks(const std::vector<float>& x, std::uint32_t sample_rate,
                                        const PitchAnalysis& analysis);

// The pitch shift in semitones: from the target pitch when one is enabled and
// something is voiced (limited to [min_semitones, max_semitones]; with the
// bounds crossed the upper one wins), otherwise "pitch_semitones".
float pitch_shift_semitones(const Preset& preset, float median_hz);

// floor(n / tempo), the tempo held within [0.5, 2.0].
std::size_t output_length(std::size_t n, float tempo);

// The output bends every voiced grain's pitch by `vibrato` (one value per
// output sample, or none) times the preset's vibrato depth.
std::vector<float> pitch_formant_tempo(const std::vector<float>& x, std::uint32_t sample_rate,
                                       const PitchAnalysis& analysis, const Preset& preset,
                                       const std::vector<float>* vibrato);

}  // namespace velaro::voicefx
