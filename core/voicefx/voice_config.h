#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The voice preset configuration: the settings every voice shares and the
// presets, each a set of optional effect sections. Values are 32-bit floats.
namespace velaro::voicefx {

struct Tracking {
  float f0_min_hz = 0;
  float f0_max_hz = 0;
  float frame_ms = 0;
  float hop_ms = 0;
  float median_window_sec = 0;
};

struct Loudness {
  float target_lufs = 0;
};

struct Limiter {
  float ceiling_dbfs = 0;
  float release_ms = 0;
};

struct Global {
  Tracking pitch_tracking;
  Loudness loudness;
  Limiter limiter;
};

struct TargetPitch {
  bool enabled = false;
  float target_hz = 0;
  float min_semitones = 0;
  float max_semitones = 0;
};

struct Vibrato {
  float rate_hz = 0;
  float depth_cents = 0;
  float rate_jitter_hz = 0;
};

struct AmpMod {
  float rate_hz = 0;
  float depth = 0;
  bool sync_with_vibrato = false;
};

struct Breath {
  float level_db = 0;
  float highpass_hz = 0;
};

struct Saturation {
  float drive_db = 0;
  float mix = 0;
};

struct CombFilter {
  float delay_ms = 0;
  float feedback = 0;
  float mix = 0;
};

struct Bitcrush {
  std::uint32_t bit_depth = 0;
};

struct Eq {
  std::string type;
  float freq_hz = 0;
  float gain_db = 0;
  float q = 0.707f;
};

struct Compressor {
  float threshold_db = 0;
  float ratio = 0;
  float attack_ms = 0;
  float release_ms = 0;
};

struct Reverb {
  std::string type;
  float decay_sec = 0;
  float predelay_ms = 0;
  float mix = 0;
};

struct Preset {
  std::string id;
  float pitch_semitones = 0;
  float formant_semitones = 0;
  float tempo = 1.0f;
  float intonation_scale = 1.0f;
  std::optional<float> fixed_f0_hz;
  std::optional<TargetPitch> target_pitch;
  std::optional<Vibrato> vibrato;
  std::optional<AmpMod> amp_mod;
  std::optional<Breath> breath_noise;
  std::optional<Saturation> saturation;
  std::optional<CombFilter> comb_filter;
  std::optional<Bitcrush> bitcrush;
  std::vector<Eq> eq;
  std::optional<Compressor> compressor;
  std::optional<Reverb> reverb;
  float output_gain_db = 0;
};

struct Config {
  Global global;
  std::vector<Preset> presets;
};

// Reads the built-in configuration.
Config parse_voice_config();
// Reads a configuration document. Keys that are not fields of their record are
// skipped; a fault fails with "bad voice presets: " and the reader's message,
// which ends in its line and column.
Config parse_voice_config(std::string_view document);

// The first preset whose id equals `id` byte for byte; otherwise fails with
// "unknown voice preset: " and the id.
const Preset& find_voice_preset(const Config& config, std::string_view id);

}  // namespace velaro::voicefx
