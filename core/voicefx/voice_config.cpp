/*
 * Reads the JSON preset document into plain structs in a single forward pass. Each record reader
 * starts from a default-constructed struct and gives read_record a table that binds keys to
 * closures writing straight into its members. Sections and lists call further record readers on
 * the same JsonReader, so nesting in the document becomes nesting of calls. Errors from any depth
 * surface in parse_voice_config, which adds the common prefix.
 */
#include "voicefx/voice_config.h"

#include <algorithm>
#include <functional>
#include <initializer_list>

#include "base/error.h"
#include "voicefx/builtin_presets.h"
#include "voicefx/json_reader.h"

namespace velaro::voicefx {
namespace {

using FieldRead = std::function<void(JsonReader&)>;

// Ties one key to the closure that consumes its value. The closure refers to the record being
// filled, so a Field must not outlive the reader function that built it.
struct Field {
  std::string_view key;
  bool required;
  FieldRead read;
};

Field required(std::string_view key, FieldRead read) { return {key, true, std::move(read)}; }
Field defaulted(std::string_view key, FieldRead read) { return {key, false, std::move(read)}; }

// The destination is captured by reference and written only when the key turns up. A defaulted
// field that is absent therefore keeps the initial value from its struct; the three helpers below
// work the same way.
FieldRead number(float& out) {
  return [&out](JsonReader& in) { out = in.read_float(); };
}

FieldRead whole(std::uint32_t& out) {
  return [&out](JsonReader& in) { out = in.read_u32(); };
}

FieldRead flag(bool& out) {
  return [&out](JsonReader& in) { out = in.read_bool(); };
}

FieldRead text(std::string& out) {
  return [&out](JsonReader& in) { out = in.read_string(); };
}

// A null clears the value, so writing null and leaving the key out both end with an empty
// optional.
FieldRead optional_number(std::optional<float>& out) {
  return [&out](JsonReader& in) {
    if (in.take_null()) {
      out.reset();
    } else {
      out = in.read_float();
    }
  };
}

// Null switches the section off. Otherwise the section is read as a complete record before it is
// assigned, so its own required fields apply only when the section is present. The reader function
// is captured by value as a plain pointer, the destination by reference.
template <typename T>
FieldRead section(std::optional<T>& out, T (*read)(JsonReader&)) {
  return [&out, read](JsonReader& in) {
    if (in.take_null()) {
      out.reset();
    } else {
      out = read(in);
    }
  };
}

// Elements are appended in document order. That order matters for the equaliser, whose bands are
// applied one after another, and for presets, where the first matching id wins. There is no null
// case here, unlike in section.
template <typename T>
FieldRead list(std::vector<T>& out, T (*read)(JsonReader&)) {
  return [&out, read](JsonReader& in) {
    in.begin_array("a sequence");
    while (in.next_element()) out.push_back(read(in));
  };
}

// One record: fields in any order, each at most once, unknown keys skipped;
// the first missing required field in declaration order is the one reported.
void read_record(JsonReader& in, std::string_view type_name, std::initializer_list<Field> fields) {
  in.begin_object("struct " + std::string(type_name));
  // Parallel to the field table: seen[i] belongs to the i-th entry.
  std::vector<bool> seen(fields.size(), false);
  std::string key;
  while (in.next_key(key)) {
    const auto field = std::find_if(fields.begin(), fields.end(), [&](const Field& f) { return f.key == key; });
    if (field == fields.end()) {
      // The value has to be consumed even for an unknown key, or the next call to next_key would
      // start in the middle of it. Unknown keys are not tracked, so repeating one is no error.
      in.skip_value();
      continue;
    }
    const auto index = static_cast<std::size_t>(field - fields.begin());
    // Checked before the value is read, so a repeated key fails rather than replacing the earlier
    // value.
    if (seen[index]) in.fail_at_mark("duplicate field `" + key + "`");
    seen[index] = true;
    field->read(in);
  }
  // Fields may come in any order, so a required one can be called missing only after the whole
  // object has been read.
  std::size_t index = 0;
  for (const Field& field : fields) {
    if (field.required && !seen[index]) in.fail_at_mark("missing field `" + std::string(field.key) + "`");
    ++index;
  }
}

Tracking read_tracking(JsonReader& in) {
  Tracking t;
  read_record(in, "Tracking",
              {required("f0_min_hz", number(t.f0_min_hz)), required("f0_max_hz", number(t.f0_max_hz)),
               required("frame_ms", number(t.frame_ms)), required("hop_ms", number(t.hop_ms)),
               required("median_window_sec", number(t.median_window_sec))});
  return t;
}

Loudness read_loudness(JsonReader& in) {
  Loudness l;
  read_record(in, "Loudness", {required("target_lufs", number(l.target_lufs))});
  return l;
}

Limiter read_limiter(JsonReader& in) {
  Limiter l;
  read_record(in, "Limiter",
              {required("ceiling_dbfs", number(l.ceiling_dbfs)), required("release_ms", number(l.release_ms))});
  return l;
}

Global read_global(JsonReader& in) {
  Global g;
  // These members are plain records rather than optionals, so section does not fit and small
  // lambdas assign them. All three have to be present, and a null is handed to the record reader
  // like any other value.
  read_record(in, "Global",
              {required("pitch_tracking", [&](JsonReader& r) { g.pitch_tracking = read_tracking(r); }),
               required("loudness", [&](JsonReader& r) { g.loudness = read_loudness(r); }),
               required("limiter", [&](JsonReader& r) { g.limiter = read_limiter(r); })});
  return g;
}

// All four fields are required even when enabled is false, so a preset that turns the target off
// must still spell out its numbers.
TargetPitch read_target_pitch(JsonReader& in) {
  TargetPitch t;
  read_record(in, "TargetPitch",
              {required("enabled", flag(t.enabled)), required("target_hz", number(t.target_hz)),
               required("min_semitones", number(t.min_semitones)),
               required("max_semitones", number(t.max_semitones))});
  return t;
}

Vibrato read_vibrato(JsonReader& in) {
  Vibrato v;
  read_record(in, "Vibrato",
              {required("rate_hz", number(v.rate_hz)), required("depth_cents", number(v.depth_cents)),
               defaulted("rate_jitter_hz", number(v.rate_jitter_hz))});
  return v;
}

AmpMod read_amp_mod(JsonReader& in) {
  AmpMod a;
  read_record(in, "AmpMod",
              {required("rate_hz", number(a.rate_hz)), required("depth", number(a.depth)),
               defaulted("sync_with_vibrato", flag(a.sync_with_vibrato))});
  return a;
}

Breath read_breath(JsonReader& in) {
  Breath b;
  read_record(in, "Breath",
              {required("level_db", number(b.level_db)), required("highpass_hz", number(b.highpass_hz))});
  return b;
}

Saturation read_saturation(JsonReader& in) {
  Saturation s;
  read_record(in, "Saturation", {required("drive_db", number(s.drive_db)), required("mix", number(s.mix))});
  return s;
}

CombFilter read_comb_filter(JsonReader& in) {
  CombFilter c;
  read_record(in, "CombFilter",
              {required("delay_ms", number(c.delay_ms)), required("feedback", number(c.feedback)),
               required("mix", number(c.mix))});
  return c;
}

Bitcrush read_bitcrush(JsonReader& in) {
  Bitcrush b;
  read_record(in, "Bitcrush", {required("bit_depth", whole(b.bit_depth))});
  return b;
}

// A band without gain_db or q keeps the struct's 0 and 0.707. The type is stored as text and not
// checked against a list here.
Eq read_eq(JsonReader& in) {
  Eq e;
  read_record(in, "Eq",
              {required("type", text(e.type)), required("freq_hz", number(e.freq_hz)),
               defaulted("gain_db", number(e.gain_db)), defaulted("q", number(e.q))});
  return e;
}

Compressor read_compressor(JsonReader& in) {
  Compressor c;
  read_record(in, "Compressor",
              {required("threshold_db", number(c.threshold_db)), required("ratio", number(c.ratio)),
               required("attack_ms", number(c.attack_ms)), required("release_ms", number(c.release_ms))});
  return c;
}

// Leaving out the type gives unstretched comb delays in reverb, as does any value but "hall". An
// absent pre-delay means 0 ms.
Reverb read_reverb(JsonReader& in) {
  Reverb r;
  read_record(in, "Reverb",
              {defaulted("type", text(r.type)), required("decay_sec", number(r.decay_sec)),
               defaulted("predelay_ms", number(r.predelay_ms)), required("mix", number(r.mix))});
  return r;
}

// Only the id is required. A preset holding nothing else has tempo and intonation scale 1, zero
// shifts and gain, and no effect sections. A new setting needs a member in Preset and an entry in
// this table; without the entry its key would be skipped silently as unknown.
Preset read_preset(JsonReader& in) {
  Preset p;
  read_record(in, "Preset",
              {required("id", text(p.id)),
               defaulted("pitch_semitones", number(p.pitch_semitones)),
               defaulted("formant_semitones", number(p.formant_semitones)),
               defaulted("tempo", number(p.tempo)),
               defaulted("intonation_scale", number(p.intonation_scale)),
               defaulted("fixed_f0_hz", optional_number(p.fixed_f0_hz)),
               defaulted("target_pitch", section(p.target_pitch, read_target_pitch)),
               defaulted("vibrato", section(p.vibrato, read_vibrato)),
               defaulted("amp_mod", section(p.amp_mod, read_amp_mod)),
               defaulted("breath_noise", section(p.breath_noise, read_breath)),
               defaulted("saturation", section(p.saturation, read_saturation)),
               defaulted("comb_filter", section(p.comb_filter, read_comb_filter)),
               defaulted("bitcrush", section(p.bitcrush, read_bitcrush)),
               defaulted("eq", list(p.eq, read_eq)),
               defaulted("compressor", section(p.compressor, read_compressor)),
               defaulted("reverb", section(p.reverb, read_reverb)),
               defaulted("output_gain_db", number(p.output_gain_db))});
  return p;
}

// An empty presets array is accepted here; a lookup in the resulting configuration then fails for
// every id.
Config read_config(JsonReader& in) {
  Config c;
  read_record(in, "Config",
              {required("global", [&](JsonReader& r) { c.global = read_global(r); }),
               required("presets", list(c.presets, read_preset))});
  return c;
}

}  // namespace

// The built-in text goes through the same parser and checks as a supplied document.
Config parse_voice_config() { return parse_voice_config(VOICE_PRESETS_JSON); }

Config parse_voice_config(std::string_view document) {
  try {
    // The configuration is returned only after the document's end has been checked, so a caller
    // gets a complete one or an error. The end check sits inside the try to receive the same
    // prefix.
    JsonReader in(document);
    Config config = read_config(in);
    in.end_document();
    return config;
  } catch (const Error& e) {
    throw Error("bad voice presets: " + e.message());
  }
}

// The result points into config.presets, so it is valid only while that configuration lives and
// its vector is unchanged. Ids are not checked for uniqueness when parsed; the scan takes the
// earliest.
const Preset& find_voice_preset(const Config& config, std::string_view id) {
  for (const Preset& preset : config.presets) {
    if (preset.id == id) return preset;
  }
  throw Error("unknown voice preset: " + std::string(id));
}

}  // namespace velaro::voicefx
