/*
 * Varies the level of a signal with a slow oscillator, or adds noise that follows the signal's own
 * level; both stages change and return their own copy.
 */
#include "voicefx/modulation.h"

#include <algorithm>
#include <cmath>

#include "voicefx/biquad.h"
#include "voicefx/float_math.h"
#include "voicefx/oscillator.h"

namespace velaro::voicefx {

std::vector<float> amp_mod(std::vector<float> x, float sample_rate, const AmpMod& settings,
                           const std::vector<float>* vibrato) {
  std::vector<float> own;
  const std::vector<float>* oscillator = vibrato;
  if (!settings.sync_with_vibrato || !vibrato) {
    // The jitter is zero, so this oscillator keeps a steady rate.
    own = lfo_sine(settings.rate_hz, 0.0f, sample_rate, kAmpModLfo, x.size());
    oscillator = &own;
  }
  const float depth = std::clamp(settings.depth, 0.0f, 1.0f);
  const std::size_t covered = std::min(x.size(), oscillator->size());
  // The gain moves between 1 and 1 - depth: a depth of 0.4 swings it from 1 down to 0.6.
  for (std::size_t i = 0; i < covered; ++i) x[i] = x[i] * (1.0f - (0.5f + 0.5f * (*oscillator)[i]) * depth);
  return x;
}

std::vector<float> breath_noise(std::vector<float> x, float sample_rate, const Breath& settings) {
  Xorshift32 random(kBreathNoiseSeed);
  std::vector<float> noise(x.size());
  for (float& v : noise) v = random.next();
  noise = design_biquad(std::move(noise), sample_rate, Eq{"highpass", settings.highpass_hz, 0.0f, 0.707f});

  float energy = 0.0f;
  for (const float v : noise) energy += v * v;
  // Measured after the filter, so what the filter removes does not lower the final level. The
  // floor avoids dividing by zero.
  const float rms = std::max(std::sqrt(energy / as_float(std::max<std::size_t>(x.size(), 1))), 1e-6f);
  const float gain = db_to_gain(settings.level_db) / rms;

  const float attack = std::exp(-1.0f / (0.005f * sample_rate));
  const float release = std::exp(-1.0f / (0.06f * sample_rate));
  float envelope = 0.0f;
  for (std::size_t i = 0; i < x.size(); ++i) {
    const float v = std::abs(x[i]);
    const float k = envelope < v ? attack : release;
    // x[i] was read before its noise is added, so the envelope follows the voice alone.
    envelope = (1.0f - k) * v + k * envelope;
    x[i] = x[i] + noise[i] * envelope * gain;
  }
  return x;
}

}  // namespace velaro::voicefx
