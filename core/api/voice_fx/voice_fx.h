#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "base/bytes.h"

// The voice changer's API functions.
namespace velaro::api {

// The recording through the built-in preset `preset`; a mono 16-bit WAV back.
Bytes voice_change(Bytes wav, std::string preset);

// The recording resampled down to `target_rate` (8,000 to 48,000 Hz).
Bytes voice_downsample(Bytes wav, std::uint32_t target_rate);

// The ids of the built-in presets, in their fixed order.
std::vector<std::string> voice_presets();

}  // namespace velaro::api
