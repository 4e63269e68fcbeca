#pragma once

#include "media/image.h"

namespace velaro::media {

// Turns and mirrors the picture as the EXIF orientation 1 to 8 asks, so that
// it shows upright; 5 to 8 exchange width and height. Other values leave it.
Image apply_orientation(Image image, int orientation);

}  // namespace velaro::media
