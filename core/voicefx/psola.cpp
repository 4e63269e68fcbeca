/*
 * Changes pitch, formants and tempo by cutting windowed grains around pitch marks and adding them
 * up at new distances. find_pitch_marks places the marks on the input; the synthesis loop then
 * steps through the output, maps each position back to the input by the tempo and takes the
 * nearest mark. The distance between grains sets the pitch, the reading speed inside a grain sets
 * the formants, and the choice of mark sets the tempo. The vibrato is indexed by output position,
 * not input position.
 */
#include "voicefx/psola.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "voicefx/float_math.h"

namespace velaro::voicefx {
namespace {

float clamped_tempo(float tempo) { return std::clamp(tempo, 0.5f, 2.0f); }

// The first mark at or after `at`, unless the one before it is at least as near.
const PitchMark& nearest_mark(const std::vector<PitchMark>& marks, std::size_t at) {
  const auto next = std::lower_bound(marks.begin(), marks.end(), at,
                                     [](const PitchMark& m, std::size_t pos) { return m.position < pos; });
  // The caller must pass at least one mark, in increasing order of position.
  if (next == marks.end()) return marks.back();
  if (next != marks.begin()) {
    const auto before = next - 1;
    // lower_bound puts the earlier mark before `at`, so neither subtraction wraps. With marks at
    // 100 and 340, position 220 is a tie and yields 100.
    if (at - before->position <= next->position - at) return *before;
  }
  return *next;
}

// The pitch rules of one preset, fixed for the whole synthesis.
struct Contour {
  float sample_rate;
  float ratio;
  float intonation_scale;
  // This and `analysis` are references, so the preset and the analysis must outlive the contour.
  const std::optional<float>& fixed_f0_hz;
  const std::vector<float>* vibrato;
  float depth_cents;
  const PitchAnalysis& analysis;

  // The output period of a voiced grain read at input position `at` and written at `out`.
  float period(float input_period, std::size_t at, std::size_t out) const {
    float f = 0.0f;
    if (fixed_f0_hz) {
      // A fixed pitch replaces the melody and the shift ratio, but vibrato and the range limit
      // below still apply.
      f = *fixed_f0_hz;
    } else {
      const float f_in = sample_rate / input_period;
      const std::size_t frame = at / analysis.hop;
      const bool known = frame < analysis.local_median.size() && analysis.local_median[frame] > 0.0f;
      const float m = known ? analysis.local_median[frame] : f_in;
      // Scales the distance from the local median in the logarithmic domain: with f_in 220 and m
      // 200, a scale of 0 gives a flat 200, 0.5 about 209.8 and 1 the original 220, each then
      // times the ratio.
      f = m * std::pow(f_in / m, intonation_scale) * ratio;
    }
    if (vibrato) {
      const float l = out < vibrato->size() ? (*vibrato)[out] : 0.0f;
      f = f * std::exp2(l * depth_cents / 1200.0f);
    }
    f = std::clamp(f, 40.0f, 1200.0f);
    return std::max(sample_rate / f, 4.0f);
  }
};

}  // namespace

std::vector<PitchMark> find_pitch_marks(const std::vector<float>& x, std::uint32_t sample_rate,
                                        const PitchAnalysis& analysis) {
  const float sr = static_cast<float>(sample_rate);
  const std::size_t n = x.size();
  const std::size_t segment = std::max<std::size_t>(16, floor_count(sr * 0.01f));
  std::vector<PitchMark> marks;
  std::size_t v = 0;
  while (v < n) {
    const std::size_t frame = v / analysis.hop;
    // Positions past the analysed frames count as unvoiced and get marks at a fixed 10 ms spacing.
    if (frame < analysis.f0.size() && analysis.f0[frame] > 0.0f) {
      const std::size_t period = std::max<std::size_t>(8, floor_count(sr / analysis.f0[frame]));
      std::size_t lo = v >= period / 3 ? v - period / 3 : 0;
      // Staying half a period past the last mark keeps positions strictly increasing, as
      // nearest_mark needs. For 200 Hz at 48000 Hz the period is 240: the search covers 80 samples
      // either side, but starts no less than 120 after the last mark.
      if (!marks.empty()) lo = std::max(lo, marks.back().position + period / 2);
      const std::size_t hi = std::min(v + period / 3, n - 1);
      if (lo < hi) {
        std::size_t peak = lo;
        for (std::size_t i = lo; i <= hi; ++i) {
          if (x[i] >= x[peak]) peak = i;
        }
        v = peak;
      }
      marks.push_back({v, period, true});
      v += period;
    } else {
      marks.push_back({v, segment, false});
      v += segment;
    }
  }
  return marks;
}

float pitch_shift_semitones(const Preset& preset, float median_hz) {
  const auto& target = preset.target_pitch;
  if (!target || !target->enabled || !(median_hz > 0.0f)) return preset.pitch_semitones;
  const float u = 12.0f * std::log2(target->target_hz / median_hz);
  // The maximum is applied last and wins if the limits cross. A 220 Hz target over a 110 Hz median
  // asks for 12 semitones; a maximum of 5 leaves 5.
  return std::min(std::max(u, target->min_semitones), target->max_semitones);
}

std::size_t output_length(std::size_t n, float tempo) { return floor_count(as_float(n) / clamped_tempo(tempo)); }

std::vector<float> pitch_formant_tempo(const std::vector<float>& x, std::uint32_t sample_rate,
                                       const PitchAnalysis& analysis, const Preset& preset,
                                       const std::vector<float>* vibrato) {
  const std::size_t n = x.size();
  const std::size_t n_out = output_length(n, preset.tempo);
  std::vector<float> out(n_out, 0.0f);
  const std::vector<PitchMark> marks = find_pitch_marks(x, sample_rate, analysis);
  // nearest_mark needs a mark to return, so an input without any ends here.
  if (marks.empty()) return out;

  const float tempo = clamped_tempo(preset.tempo);
  const float formant = std::exp2(preset.formant_semitones / 12.0f);
  const Contour contour{static_cast<float>(sample_rate),
                        std::exp2(pitch_shift_semitones(preset, analysis.median) / 12.0f),
                        preset.intonation_scale,
                        preset.fixed_f0_hz,
                        vibrato,
                        preset.vibrato ? preset.vibrato->depth_cents : 0.0f,
                        analysis};

  const auto signed_out = static_cast<std::int64_t>(n_out);
  float s = 0.0f;
  while (floor_count(s) < n_out) {
    const std::size_t here = floor_count(s);
    // At tempo 2, output position 1000 looks near input 2000, so marks are skipped; at slow tempos
    // they repeat.
    const PitchMark& mark = nearest_mark(marks, floor_count(tempo * s));
    const float input_period = as_float(mark.period);
    const float step = mark.voiced ? contour.period(input_period, floor_count(tempo * s), here) : input_period;

    // The grain spans one input period whatever the formant ratio; inside it
    // the waveform is read F times as fast.
    const float half = std::max(input_period / formant, 2.0f);
    // Windows of half-width `half` placed `step` apart add up to about half / step, which this
    // cancels: half 240 and step 120 overlap twofold, so the gain is 0.5.
    const float gain = std::clamp(step / half, 0.3f, 3.0f);
    const auto k_first = static_cast<std::int64_t>(std::ceil(-half));
    const auto k_last = static_cast<std::int64_t>(std::floor(half));
    for (std::int64_t k = k_first; k <= k_last; ++k) {
      const std::int64_t o = static_cast<std::int64_t>(here) + k;
      if (o < 0 || o >= signed_out) continue;
      const float kf = static_cast<float>(k);
      const float p = as_float(mark.position) + formant * kf;
      // Must come before floor_count, which would turn a negative position into sample 0 and spoil
      // the interpolation.
      if (p < 0.0f) continue;
      const std::size_t i = floor_count(p);
      if (i + 1 >= n) continue;
      const float window = 0.5f + 0.5f * std::cos(kPi * kf / half);
      const float sample = x[i] + (x[i + 1] - x[i]) * (p - as_float(i));
      out[static_cast<std::size_t>(o)] += window * sample * gain;
    }
    // The position keeps its fraction, so rounding each grain's centre down does not add up to a
    // pitch error.
    s = s + step;
  }
  return out;
}

}  // namespace velaro::voicefx
