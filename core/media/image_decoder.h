#pragma once

#include "base/bytes.h"
#include "media/image.h"

namespace velaro::media {

// Recognises JPEG, PNG, GIF, WebP and BMP by their content, decodes the
// picture (a GIF's first frame) and turns it upright as its EXIF orientation
// asks. Fails with the decoder's message; "无法识别的图片格式" for anything else.
Image decode_image(ByteView data);

}  // namespace velaro::media
