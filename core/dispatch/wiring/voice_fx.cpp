#include "api/voice_fx/voice_fx.h"

#include "dispatch/dispatch_table.h"

// The rows of the voice fx module and the API functions they call.
namespace velaro::dispatch {

template <>
struct Binding<wire::api::VoiceChange> : Wired<&api::voice_change> {};
template <>
struct Binding<wire::api::VoiceDownsample> : Wired<&api::voice_downsample> {};
template <>
struct Binding<wire::api::VoicePresets> : Wired<&api::voice_presets> {};

template std::span<const HandlerEntry> module_handlers<wire::Module::voice_fx>();

}  // namespace velaro::dispatch
