// Real-time factor of the voice changer: seconds of audio processed per
// second of wall time, for each built-in preset on a 30 s clip at 48 kHz.
#include <benchmark/benchmark.h>

#include <cmath>
#include <numbers>
#include <string>

#include "voicefx/builtin_presets.h"
#include "voicefx/voice_change.h"
#include "voicefx/wav.h"

namespace {

constexpr std::uint32_t kRate = 48000;
constexpr double kSeconds = 30;

// Speech-like: a harmonic voice whose pitch wanders between 110 and 190 Hz,
// in syllables of a quarter second with short pauses, over a little noise.
const velaro::Bytes& clip() {
  static const velaro::Bytes wav = [] {
    std::vector<float> x(static_cast<std::size_t>(kSeconds * kRate));
    double phase = 0;
    std::uint32_t noise = 12345;
    for (std::size_t i = 0; i < x.size(); ++i) {
      const double t = double(i) / kRate;
      phase += 2 * std::numbers::pi * (150 + 40 * std::sin(2 * std::numbers::pi * 0.7 * t)) / kRate;
      double voice = 0;
      for (int k = 1; k <= 12; ++k) voice += std::sin(k * phase) / k;
      const double syllable = std::max(0.0, std::sin(2 * std::numbers::pi * 2 * t));
      noise = noise * 1664525u + 1013904223u;
      x[i] = static_cast<float>(0.25 * syllable * voice + 0.002 * (double(noise) / 4294967296.0 - 0.5));
    }
    return velaro::voicefx::encode_wav(kRate, x);
  }();
  return wav;
}

void voice_change(benchmark::State& state, std::string preset) {
  const velaro::Bytes& wav = clip();
  for (auto _ : state) benchmark::DoNotOptimize(velaro::voicefx::voice_change(wav, preset));
  state.counters["realtime_x"] = benchmark::Counter(kSeconds, benchmark::Counter::kIsIterationInvariantRate);
}

const bool registered = [] {
  for (const std::string_view id : velaro::voicefx::VOICE_PRESET_IDS)
    benchmark::RegisterBenchmark(("voice_change/" + std::string(id)).c_str(), voice_change, std::string(id))
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime();
  return true;
}();

}  // namespace
