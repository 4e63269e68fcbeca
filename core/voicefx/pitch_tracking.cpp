/*
 * Estimates the pitch of each frame and then smooths the result. track_pitch derives a grid from
 * the settings, reduces the signal and runs yin_frame on the frames that fit; medians then clean
 * the raw values, and the overall median fills in where a neighbourhood has no voiced frame. Zero
 * means unvoiced throughout, so the medians skip it. The hop counts input samples, while the
 * window and the lags count reduced ones.
 */
#include "voicefx/pitch_tracking.h"

#include <algorithm>
#include <cmath>

#include "voicefx/float_math.h"
#include "voicefx/resample.h"

namespace velaro::voicefx {
namespace {

constexpr std::uint32_t kAnalysisRate = 12000;
constexpr float kYinThreshold = 0.15f;

// The analysis geometry: frames are `hop` input samples apart, each `window`
// analysis samples long, searched over lags [tau_min, tau_max).
struct Grid {
  std::size_t hop;
  std::size_t frames;
  std::size_t reduction;
  float analysis_rate;
  std::size_t window;
  std::size_t tau_min;
  std::size_t tau_max;
  std::size_t median_half_window;
};

Grid make_grid(std::size_t n, std::uint32_t sample_rate, const Tracking& t) {
  Grid g{};
  const float sr = static_cast<float>(sample_rate);
  g.hop = std::max<std::size_t>(1, floor_count(t.hop_ms / 1000.0f * sr));
  // Rounded up so that a partial last hop gets a frame: 1000 samples at a hop of 480 give 3.
  g.frames = (n + g.hop - 1) / g.hop;
  // Whole-number division: 48000 Hz gives 4 and an analysis rate of 12000 Hz, 44100 Hz gives 3 and
  // 14700 Hz.
  g.reduction = std::max<std::uint32_t>(1, sample_rate / kAnalysisRate);
  g.analysis_rate = sr / as_float(g.reduction);
  g.window = std::max<std::size_t>(32, floor_count(t.frame_ms / 1000.0f * g.analysis_rate));
  // At least 2, so the left neighbour tau - 1 used for refinement is never lag 0.
  g.tau_min = std::max<std::size_t>(2, floor_count(g.analysis_rate / t.f0_max_hz));
  g.tau_max = std::min(floor_count(g.analysis_rate / t.f0_min_hz), g.window);
  g.median_half_window = floor_count(t.median_window_sec * 0.5f / (t.hop_ms / 1000.0f));
  return g;
}

std::vector<float> analysis_signal(const std::vector<float>& x, std::uint32_t sample_rate, std::size_t reduction) {
  // Below 24000 Hz the grid's reduction is 1, so the signal already has the analysis rate.
  if (sample_rate < 2 * kAnalysisRate) return x;
  return lowpass_every(x, 0.45f / as_float(reduction), reduction);
}

// Per-call scratch of the difference function d and its normalised form c.
struct Yin {
  std::vector<float> d;
  std::vector<float> c;
};

// The frame's f0 in Hz, or 0 when it is unvoiced.
float yin_frame(const std::vector<float>& a, std::size_t start, const Grid& g, Yin& yin) {
  float energy = 0.0f;
  for (std::size_t t = 0; t < g.window; ++t) energy += a[start + t] * a[start + t];
  // A mean square below 1e-6, an RMS of 0.001 or -60 dB, counts as silence.
  if (energy / as_float(g.window) < 1e-6f) return 0.0f;

  std::fill(yin.d.begin() + 1, yin.d.begin() + static_cast<std::ptrdiff_t>(g.tau_max) + 1, 0.0f);
  // Summed with t outermost: every d[tau] still adds its terms in increasing t.
  for (std::size_t t = 0; t < g.window; t += 2) {
    const float here = a[start + t];
    const float* ahead = a.data() + start + t;
    for (std::size_t tau = 1; tau <= g.tau_max; ++tau) {
      const float diff = here - ahead[tau];
      yin.d[tau] += diff * diff;
    }
  }
  float running = 0.0f;
  for (std::size_t tau = 1; tau <= g.tau_max; ++tau) {
    running += yin.d[tau];
    // Divides d by its mean over lags 1 to tau, so that short lags, where d is naturally small, do
    // not win. A running sum of 0 gives 1, which is no match.
    yin.c[tau] = running > 0.0f ? yin.d[tau] * as_float(tau) / running : 1.0f;
  }

  // Takes the first dip under the threshold and follows it to its bottom. Choosing the deepest dip
  // instead could land on a multiple of the period and report too low a pitch.
  std::size_t tau = g.tau_min;
  while (tau < g.tau_max && !(yin.c[tau] < kYinThreshold)) ++tau;
  if (tau >= g.tau_max) return 0.0f;
  while (tau + 1 < g.tau_max && yin.c[tau + 1] < yin.c[tau]) ++tau;
  const std::size_t t2 = std::min(tau + 1, g.tau_max);

  const float y0 = yin.c[tau - 1];
  const float y1 = yin.c[tau];
  const float y2 = yin.c[t2];
  const float den = y0 - 2.0f * y1 + y2;
  // The lowest point of a parabola through the three values: 0.2, 0.05 and 0.1 give den 0.2 and
  // delta 0.25, so lag 60 at 12000 Hz becomes 60.25, about 199.2 Hz.
  float delta = std::abs(den) > 1e-9f ? (y0 - y2) * 0.5f / den : 0.0f;
  delta = std::clamp(delta, -1.0f, 1.0f);
  return g.analysis_rate / (as_float(tau) + delta);
}

// The median of the voiced values among frames [i - half, i + half]; `fallback` when none is voiced.
float windowed_median(const std::vector<float>& f0, std::size_t i, std::size_t half, float fallback,
                      std::vector<float>& scratch) {
  scratch.clear();
  const std::size_t from = i > half ? i - half : 0;
  // Written without computing i + half first, because half can be saturated and the sum would
  // wrap.
  const std::size_t to = half < f0.size() - i ? i + half : f0.size() - 1;
  for (std::size_t k = from; k <= to; ++k) {
    if (f0[k] > 0.0f) scratch.push_back(f0[k]);
  }
  return scratch.empty() ? fallback : median_of(scratch);
}

}  // namespace

float median_of(std::span<float> values) {
  if (values.empty()) return 0.0f;
  const auto middle = values.begin() + static_cast<std::ptrdiff_t>(values.size() / 2);
  std::nth_element(values.begin(), middle, values.end());
  return *middle;
}

PitchAnalysis track_pitch(const std::vector<float>& x, std::uint32_t sample_rate, const Tracking& settings) {
  const Grid g = make_grid(x.size(), sample_rate, settings);
  const std::vector<float> a = analysis_signal(x, sample_rate, g.reduction);

  std::vector<float> raw(g.frames, 0.0f);
  Yin yin{std::vector<float>(g.tau_max + 2, 0.0f), std::vector<float>(g.tau_max + 2, 1.0f)};
  for (std::size_t i = 0; i < g.frames; ++i) {
    const std::size_t start = i * g.hop / g.reduction;
    // Frames whose largest lag would run past the end, and all after them, stay unvoiced.
    if (start + g.window + g.tau_max >= a.size()) break;
    raw[i] = yin_frame(a, start, g, yin);
  }

  PitchAnalysis result;
  result.hop = g.hop;
  result.f0.assign(g.frames, 0.0f);
  std::vector<float> scratch;
  std::vector<float> voiced;
  for (std::size_t i = 0; i < g.frames; ++i) {
    if (raw[i] > 0.0f) {
      // Reads `raw`, not the smoothed values, so one frame's smoothing does not feed the next.
      result.f0[i] = windowed_median(raw, i, 2, 0.0f, scratch);
      voiced.push_back(result.f0[i]);
    }
  }
  result.median = median_of(voiced);
  result.local_median.resize(g.frames);
  for (std::size_t i = 0; i < g.frames; ++i)
    result.local_median[i] = windowed_median(result.f0, i, g.median_half_window, result.median, scratch);
  return result;
}

}  // namespace velaro::voicefx
