/*
 * Controls the level of a signal in three ways: compress reduces loud passages, normalize_loudness
 * applies one gain to the whole signal, and limit holds peaks under a ceiling. compress and limit
 * carry a smoothed value from sample to sample, starting afresh in each call, while
 * normalize_loudness must see the entire signal before it changes anything. Limiting belongs last,
 * because a gain applied afterwards could lift peaks over the ceiling again.
 */
#include "voicefx/dynamics.h"

#include <algorithm>
#include <cmath>

#include "voicefx/float_math.h"

namespace velaro::voicefx {
namespace {

// exp(-1 / (ms / 1000 x sr)): a one-pole smoothing coefficient.
float smoothing(float ms, float sample_rate) { return std::exp(-1.0f / (ms / 1000.0f * sample_rate)); }

}  // namespace

std::vector<float> compress(std::vector<float> x, float sample_rate, const Compressor& settings) {
  // The lower bounds on the times keep smoothing from dividing by zero. A coefficient nearer 1
  // means a slower response.
  const float attack = smoothing(std::max(settings.attack_ms, 0.1f), sample_rate);
  const float release = smoothing(std::max(settings.release_ms, 1.0f), sample_rate);
  const float ratio = std::max(settings.ratio, 1.0f);
  float envelope = -120.0f;
  for (float& v : x) {
    // The small offset keeps the logarithm finite; a silent sample reads as -180 dB.
    const float level = 20.0f * std::log10(std::abs(v) + 1e-9f);
    const float k = level > envelope ? attack : release;
    envelope = level * (1.0f - k) + envelope * k;
    const float over = envelope - settings.threshold_db;
    // Only the part above the threshold is divided by the ratio: 8 dB over at ratio 4 gives 8 / 4
    // - 8 = -6 dB.
    const float gain = over > 0.0f ? over / ratio - over : 0.0f;
    v = v * db_to_gain(gain);
  }
  return x;
}

std::vector<float> normalize_loudness(std::vector<float> x, float sample_rate, const Loudness& loudness,
                                      float output_gain_db) {
  // Blocks last 50 ms, or 2400 samples at 48000 Hz. The last one may be shorter, so each energy is
  // divided by the block's own length.
  const std::size_t block = std::max<std::size_t>(1, floor_count(sample_rate * 0.05f));
  std::vector<float> powers;
  powers.reserve(x.size() / block + 1);
  for (std::size_t start = 0; start < x.size(); start += block) {
    const std::size_t end = std::min(start + block, x.size());
    float energy = 0.0f;
    for (std::size_t i = start; i < end; ++i) energy += x[i] * x[i];
    powers.push_back(energy / as_float(end - start));
  }

  float peak = 0.0f;
  for (const float p : powers) {
    if (p > peak) peak = p;  // not-a-number compares false and is passed over
  }
  // Blocks with a thousandth of the loudest power or less, 30 dB down, are left out so that pauses
  // do not lower the measured level. The fixed floor does the same for a nearly silent signal.
  const float gate = std::max(peak * 0.001f, 1e-10f);
  float kept_sum = 0.0f;
  std::size_t kept = 0;
  for (const float p : powers) {
    if (p > gate) {
      kept_sum += p;
      ++kept;
    }
  }
  // Empty or silent input ends here unchanged, without even the output gain, and the division
  // below never sees zero blocks.
  if (kept == 0) return x;

  const float level = 10.0f * std::log10(kept_sum / as_float(kept));
  // A level of -30 against a target of -16 asks for +14 dB. The output gain is added after the
  // clamp, so these limits do not restrict it.
  const float correction = std::clamp(loudness.target_lufs - level, -30.0f, 24.0f);
  const float gain = db_to_gain(output_gain_db + correction);
  for (float& v : x) v = v * gain;
  return x;
}

std::vector<float> limit(std::vector<float> x, float sample_rate, const Limiter& settings) {
  const float ceiling = db_to_gain(settings.ceiling_dbfs);
  const float release = smoothing(std::max(settings.release_ms, 1.0f), sample_rate);
  float gain = 1.0f;
  for (float& v : x) {
    // An infinite sample would otherwise drive the gain to 0 and turn into not-a-number when
    // multiplied by it.
    if (!std::isfinite(v)) v = 0.0f;
    const float a = std::abs(v);
    const float wanted = a > ceiling ? ceiling / a : 1.0f;
    // The gain drops at once for a peak but recovers gradually towards 1.
    if (gain > wanted) {
      gain = wanted;
    } else {
      gain = gain + (1.0f - gain) * (1.0f - release);
    }
    // Recovery aims at 1 and not at the wanted gain, so it can overshoot slightly during a loud
    // stretch; the clamp catches that.
    v = std::clamp(v * gain, -ceiling, ceiling);
  }
  return x;
}

}  // namespace velaro::voicefx
