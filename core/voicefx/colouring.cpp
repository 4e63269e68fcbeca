/*
 * Adds distortion and resonance to a signal, one independent stage per function. Each takes the
 * samples by value, rewrites them and returns them, and clamps its settings first so that extreme
 * configuration values cannot upset the arithmetic. No state survives a call, so the comb filter
 * starts with an empty delay line each time.
 */
#include "voicefx/colouring.h"

#include <algorithm>
#include <cmath>

#include "voicefx/float_math.h"

namespace velaro::voicefx {

std::vector<float> saturate(std::vector<float> x, const Saturation& settings) {
  const float drive = db_to_gain(settings.drive_db);
  const float mix = std::clamp(settings.mix, 0.0f, 1.0f);
  // Dividing by tanh(drive) maps an input of 1 back to 1, so a full-scale sample keeps its level
  // at any mix.
  const float full_scale = std::tanh(drive);
  for (float& v : x) v = std::tanh(v * drive) / full_scale * mix + (1.0f - mix) * v;
  return x;
}

std::vector<float> comb_filter(std::vector<float> x, float sample_rate, const CombFilter& settings) {
  // Feedback below 1 makes the echoes die away; at 1 or more the recursion would not decay.
  const float fb = std::clamp(settings.feedback, 0.0f, 0.95f);
  const float mix = std::clamp(settings.mix, 0.0f, 1.0f);
  // A delay of at least one sample ensures that w[i - delay] has already been computed. At 48000
  // Hz, 7.7 ms is 369.6 samples before conversion to a whole count.
  const std::size_t delay = std::max<std::size_t>(1, floor_count(settings.delay_ms / 1000.0f * sample_rate));
  std::vector<float> w(x.size());
  for (std::size_t i = 0; i < x.size(); ++i) w[i] = i >= delay ? x[i] + fb * w[i - delay] : x[i];
  // The wet signal can build up by as much as 1 / (1 - fb), twofold for 0.5, and the factor (1 -
  // fb) cancels that.
  for (std::size_t i = 0; i < x.size(); ++i) x[i] = mix * (1.0f - fb) * w[i] + (1.0f - mix) * x[i];
  return x;
}

std::vector<float> bitcrush(std::vector<float> x, const Bitcrush& settings) {
  const std::uint32_t bits = std::clamp<std::uint32_t>(settings.bit_depth, 2, 24);
  // One bit goes to the sign: 12 bits give 2048 steps per unit, so 0.3 becomes 614 / 2048, about
  // 0.2998.
  const float steps = std::exp2(static_cast<float>(bits - 1));
  for (float& v : x) v = std::round(v * steps) / steps;
  return x;
}

}  // namespace velaro::voicefx
