#pragma once

#include "base/bytes.h"
#include "media/image.h"

// One decoder per picture format. Each gives RGB, or RGBA when the picture can
// be transparent, and the EXIF orientation where its format carries one; each
// fails with its own message, and refuses a picture larger than
// kMaxDecodedBytes before allocating it.
namespace velaro::media {

struct Decoded {
  Image image;
  int orientation = 1;
};

Decoded decode_jpeg(ByteView data);
Decoded decode_png(ByteView data);
Decoded decode_gif(ByteView data);  // the first frame on its logical screen
Decoded decode_webp(ByteView data);  // the first frame when animated
Decoded decode_bmp(ByteView data);

}  // namespace velaro::media
