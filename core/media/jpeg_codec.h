#pragma once

#include "base/bytes.h"
#include "media/image.h"

namespace velaro::media {

// Baseline JPEG of an RGB picture at `quality` (1 to 100), 4:2:0.
Bytes encode_jpeg(const Image& rgb, int quality);

}  // namespace velaro::media
