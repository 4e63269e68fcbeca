#pragma once

#include "base/bytes.h"

namespace velaro::media {

// The orientation (1 to 8) that EXIF metadata in TIFF form gives; 1, as it
// stands, when there is none or it cannot be read. A leading "Exif\0\0" is skipped.
int exif_orientation(ByteView tiff);

}  // namespace velaro::media
