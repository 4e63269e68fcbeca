#pragma once

#include "base/bytes.h"
#include "wire/media_records.h"

namespace velaro::media {

// A JPEG preview of at most 16,384 bytes and the size of the upright picture.
// Tries the longest sides 320, 256, 200, 160, 128, 96 and 64 (never enlarging)
// at the qualities 80, 65, 50 and 35, in that order, and keeps the first that
// fits. Transparent pictures are laid onto white. Errors: the decoder's
// message, "图片尺寸为 0", "缩略图超过 16 KB", the encoder's message.
Thumbnail make_thumbnail(ByteView image);

}  // namespace velaro::media
