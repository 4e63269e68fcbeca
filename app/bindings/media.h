#pragma once

#include "bindings/core_calls.h"
#include "wire/api/media.h"
#include "wire/media_records.h"

// The app functions of the media module and the app's classes of its records.
namespace velaro::app {

using Thumbnail = ThumbnailOf<QtVocabulary>;

inline constexpr CoreFunction<wire::api::MakeThumbnail> makeThumbnail;

}  // namespace velaro::app
