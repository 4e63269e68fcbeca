/*
 * Gives the API table its voice rows: two asynchronous calls that take a wav byte string plus one
 * setting and can fail, and a synchronous one that takes nothing and returns a list of strings.
 * The argument records hold no logic of their own.
 */
#pragma once

#include <cstdint>
#include <optional>
#include <tuple>

#include "wire/api_row.h"

// Rows of the API table: the voice fx module.
namespace velaro::wire::api {

template <class V>
struct VoiceChangeArgs {
  wire::BytesOf<V> wav;
  wire::StringOf<V> preset;
  static constexpr auto fields() {
    using R = VoiceChangeArgs;
    return std::tuple{&R::wav, &R::preset};
  }
};

using VoiceChange = wire::Row<97, "voice_change", wire::Mode::async, wire::Module::voice_fx, VoiceChangeArgs,
                              wire::BytesValue, wire::Failure::can_fail>;

template <class V>
struct VoiceDownsampleArgs {
  wire::BytesOf<V> wav;
  // Not dependent on V: it takes four little-endian bytes in either vocabulary, so 16000 travels
  // as 80 3E 00 00.
  std::uint32_t target_rate = 0;
  static constexpr auto fields() {
    using R = VoiceDownsampleArgs;
    return std::tuple{&R::wav, &R::target_rate};
  }
};

using VoiceDownsample = wire::Row<98, "voice_downsample", wire::Mode::async, wire::Module::voice_fx,
                                  VoiceDownsampleArgs, wire::BytesValue, wire::Failure::can_fail>;

using VoicePresets = wire::Row<99, "voice_presets", wire::Mode::sync, wire::Module::voice_fx, wire::NoArgs,
                               wire::StringListValue, wire::Failure::cannot_fail>;

}  // namespace velaro::wire::api
