/*
 * Builds a sine by adding up a phase whose step follows the drifting rate, so a change of rate
 * never makes the wave jump.
 */
#include "voicefx/oscillator.h"

#include <algorithm>
#include <cmath>

#include "voicefx/float_math.h"

namespace velaro::voicefx {

std::vector<float> lfo_sine(float rate_hz, float jitter_hz, float sample_rate, const LfoStart& start,
                            std::size_t count) {
  const std::size_t period = std::max<std::size_t>(1, floor_count(sample_rate * 0.5f));
  Xorshift32 random(start.seed);
  float previous = start.previous;
  float target = start.target;
  float phase = 0.0f;
  std::vector<float> out(count);
  for (std::size_t i = 0; i < count; ++i) {
    const std::size_t step = i % period;
    if (i > 0 && step == 0) {
      previous = target;
      // The old target becomes the new starting point, which keeps the line unbroken. The first
      // draw comes at i = period, as `start` supplies the first two points.
      target = random.next();
    }
    const float j = previous + (target - previous) * (as_float(step) / as_float(period));
    phase = phase + kTwoPi * (rate_hz + jitter_hz * j) / sample_rate;
    if (phase > kTwoPi) phase -= kTwoPi;
    out[i] = std::sin(phase);
  }
  return out;
}

}  // namespace velaro::voicefx
