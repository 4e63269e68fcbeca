#pragma once

#include "bindings/qt_vocabulary.h"
#include "wire/media_records.h"

// The app's classes of the media module's records, apart from the calls that
// make and take them.
namespace velaro::app {

using Thumbnail = ThumbnailOf<QtVocabulary>;

}  // namespace velaro::app
