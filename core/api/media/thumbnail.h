#pragma once

#include "base/bytes.h"
#include "wire/media_records.h"

namespace velaro::api {

// The JPEG preview (at most 16 KB) of an image file and the size of the full picture.
Thumbnail make_thumbnail(Bytes image);

}  // namespace velaro::api
