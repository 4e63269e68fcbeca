#pragma once

#include <array>
#include <string_view>

namespace velaro::voicefx {

// The voice configuration compiled into the library (read by parse_voice_config).
extern const std::string_view VOICE_PRESETS_JSON;

// The ids of the built-in voices, in the order callers list them; kept apart
// from the document so that listing them never parses it.
inline constexpr std::array<std::string_view, 6> VOICE_PRESET_IDS = {"loli",      "uncle", "hk_witty",
                                                                     "hk_honest", "robot", "monster"};

}  // namespace velaro::voicefx
