/*
 * Joins the effect stages into one chain and wraps it for WAV bytes in and out. Samples pass from
 * stage to stage by move, and one vibrato signal serves both the pitch stage and the tremolo. The
 * limiter runs last, so peaks raised by the loudness stage and output gain still reach it.
 */
#include "voicefx/voice_change.h"

#include <optional>

#include "base/error.h"
#include "voicefx/biquad.h"
#include "voicefx/colouring.h"
#include "voicefx/dynamics.h"
#include "voicefx/modulation.h"
#include "voicefx/oscillator.h"
#include "voicefx/pitch_tracking.h"
#include "voicefx/psola.h"
#include "voicefx/resample.h"
#include "voicefx/reverb.h"
#include "voicefx/wav.h"

namespace velaro::voicefx {

std::vector<float> apply_voice_preset(const std::vector<float>& x, std::uint32_t sample_rate, const Global& global,
                                      const Preset& preset) {
  const float sr = static_cast<float>(sample_rate);
  const PitchAnalysis analysis = track_pitch(x, sample_rate, global.pitch_tracking);

  std::optional<std::vector<float>> vibrato;
  if (preset.vibrato) {
    // The signal is indexed by output sample, so its length follows the tempo: 48,000 input
    // samples at tempo 1.5 need 32,000 values.
    vibrato = lfo_sine(preset.vibrato->rate_hz, preset.vibrato->rate_jitter_hz, sr, kVibratoLfo,
                       output_length(x.size(), preset.tempo));
  }
  // Points into the local optional, and is null for a preset without vibrato.
  const std::vector<float>* vibrato_lfo = vibrato ? &*vibrato : nullptr;
  std::vector<float> y = pitch_formant_tempo(x, sample_rate, analysis, preset, vibrato_lfo);

  if (preset.amp_mod) y = amp_mod(std::move(y), sr, *preset.amp_mod, vibrato_lfo);
  if (preset.breath_noise) y = breath_noise(std::move(y), sr, *preset.breath_noise);
  if (preset.saturation) y = saturate(std::move(y), *preset.saturation);
  if (preset.comb_filter) y = comb_filter(std::move(y), sr, *preset.comb_filter);
  if (preset.bitcrush) y = bitcrush(std::move(y), *preset.bitcrush);
  for (const Eq& band : preset.eq) y = design_biquad(std::move(y), sr, band);
  if (preset.compressor) y = compress(std::move(y), sr, *preset.compressor);
  // The result is longer than its input, so the loudness stage and limiter also see the tail.
  if (preset.reverb) y = reverb(y, sr, *preset.reverb);
  y = normalize_loudness(std::move(y), sr, global.loudness, preset.output_gain_db);
  return limit(std::move(y), sr, global.limiter);
}

Bytes voice_change(ByteView wav, std::string_view preset_id, std::string_view config) {
  const Config parsed = parse_voice_config(config);
  // The preset is a reference into parsed, which has to live until the chain has run. It is looked
  // up before the WAV is read, so an unknown id is reported ahead of a bad recording.
  const Preset& preset = find_voice_preset(parsed, preset_id);
  const Audio audio = parse_wav(wav);
  return encode_wav(audio.sample_rate, apply_voice_preset(audio.samples, audio.sample_rate, parsed.global, preset));
}

Bytes voice_downsample(ByteView wav, std::uint32_t target_rate) {
  const Audio audio = parse_wav(wav);
  // Tested before the pass-through below, so an out-of-range target fails even when no resampling
  // is needed.
  if (target_rate < 8000 || target_rate > 48000) throw Error("bad target rate");
  if (audio.sample_rate <= target_rate) return encode_wav(audio.sample_rate, audio.samples);
  return encode_wav(target_rate, downsample(audio.samples, audio.sample_rate, target_rate));
}

}  // namespace velaro::voicefx
