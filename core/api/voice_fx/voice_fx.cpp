/*
 * Forwards recordings to the voicefx code and copies the preset ids out of its table.
 */
#include "api/voice_fx/voice_fx.h"

#include "voicefx/builtin_presets.h"
#include "voicefx/voice_change.h"

namespace velaro::api {

Bytes voice_change(Bytes wav, std::string preset) { return voicefx::voice_change(wav, preset); }

Bytes voice_downsample(Bytes wav, std::uint32_t target_rate) { return voicefx::voice_downsample(wav, target_rate); }

std::vector<std::string> voice_presets() {
  // The iterator pair builds fresh strings, so the caller may change the list without touching the
  // shared table.
  return {voicefx::VOICE_PRESET_IDS.begin(), voicefx::VOICE_PRESET_IDS.end()};
}

}  // namespace velaro::api
