#pragma once

#include "bindings/core_calls.h"
#include "bindings/media_records.h"
#include "wire/api/media.h"

// The app functions of the media module (its records: bindings/media_records.h).
namespace velaro::app {

inline constexpr CoreFunction<wire::api::MakeThumbnail> makeThumbnail;

}  // namespace velaro::app
