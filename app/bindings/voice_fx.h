#pragma once

#include "bindings/core_calls.h"
#include "wire/api/voice_fx.h"

// The app functions of the voice fx module.
namespace velaro::app {

inline constexpr CoreFunction<wire::api::VoiceChange> voiceChange;
inline constexpr CoreFunction<wire::api::VoiceDownsample> voiceDownsample;
inline constexpr CoreFunction<wire::api::VoicePresets> voicePresets;

}  // namespace velaro::app
