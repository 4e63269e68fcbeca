/*
 * Adds a decaying tail to a recording. The combs read the same pre-delayed input and sum into one
 * wet buffer, the all-passes then rewrite that buffer in place one after the other, and the dry
 * signal is blended in last. The buffer has its full length from the start, so the combs keep
 * ringing on zero input after the recording ends.
 */
#include "voicefx/reverb.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "voicefx/float_math.h"

namespace velaro::voicefx {
namespace {

constexpr std::array<float, 4> kCombDelaysMs = {29.7f, 37.1f, 41.1f, 43.7f};

// The reverberator's input: the dry signal moved later by the pre-delay,
// within the lengthened buffer.
struct Delayed {
  const std::vector<float>& x;
  std::size_t predelay;
  float operator[](std::size_t t) const { return t >= predelay && t - predelay < x.size() ? x[t - predelay] : 0.0f; }
};

void add_comb(const Delayed& in, std::vector<float>& wet, std::size_t delay, float feedback) {
  std::vector<float> line(delay, 0.0f);
  float damped = 0.0f;
  std::size_t at = 0;  // t mod delay
  for (std::size_t t = 0; t < wet.size(); ++t) {
    // The slot holds what was written delay samples ago, so it is read before being overwritten.
    // Smoothing the fed-back value makes high frequencies die away faster than low ones.
    const float v = line[at];
    damped = 0.3f * damped + 0.7f * v;
    line[at] = in[t] + feedback * damped;
    wet[t] += 0.25f * v;
    if (++at == delay) at = 0;
  }
}

void all_pass(std::vector<float>& wet, std::size_t delay) {
  std::vector<float> line(delay, 0.0f);
  std::size_t p = 0;
  for (float& w : wet) {
    const float b = line[p];
    const float v = b - 0.5f * w;
    line[p] = w + 0.5f * v;
    w = v;
    if (++p == delay) p = 0;
  }
}

}  // namespace

std::vector<float> reverb(const std::vector<float>& x, float sample_rate, const Reverb& settings) {
  const float stretch = settings.type == "hall" ? 1.5f : 1.0f;
  const std::size_t tail = floor_count(std::min(settings.decay_sec, 2.0f) * 0.5f * sample_rate);
  const std::size_t predelay = floor_count(settings.predelay_ms / 1000.0f * sample_rate);
  const std::size_t length = x.size() + tail;
  const float rt = std::max(settings.decay_sec, 0.05f);

  const Delayed in{x, predelay};
  std::vector<float> wet(length, 0.0f);
  for (const float ms : kCombDelaysMs) {
    // At least one sample, because the line is indexed before its length is compared.
    const std::size_t delay = std::max<std::size_t>(1, floor_count(stretch * ms / 1000.0f * sample_rate));
    // Loop gain for a 60 dB drop over rt: a 0.03 s delay with rt = 1 s gives 10^-0.09, about 0.81
    // per pass.
    const float feedback = std::pow(10.0f, -3.0f * as_float(delay) / (sample_rate * rt));
    add_comb(in, wet, delay, feedback);
  }
  all_pass(wet, std::max<std::size_t>(1, floor_count(sample_rate * 0.005f)));
  all_pass(wet, std::max<std::size_t>(1, floor_count(sample_rate * 0.0017f)));

  const float mix = std::clamp(settings.mix, 0.0f, 1.0f);
  for (std::size_t t = 0; t < length; ++t) wet[t] = mix * wet[t] + (1.0f - mix) * (t < x.size() ? x[t] : 0.0f);
  return wet;
}

}  // namespace velaro::voicefx
