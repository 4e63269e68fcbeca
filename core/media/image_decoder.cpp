/*
 * Chooses a decoder by the leading bytes of the data, then turns the decoded picture by the
 * orientation that came with it.
 */
#include "media/image_decoder.h"

#include <cstring>

#include "base/error.h"
#include "media/decoders.h"
#include "media/orientation.h"

namespace velaro::media {
namespace {

bool starts_with(ByteView data, std::size_t at, std::string_view magic) {
  // The size is tested first, so that short or empty input is never read past its end.
  return data.size() >= at + magic.size() && std::memcmp(data.data() + at, magic.data(), magic.size()) == 0;
}

Decoded decode_by_content(ByteView data) {
  if (starts_with(data, 0, "\xFF\xD8\xFF")) return decode_jpeg(data);
  if (starts_with(data, 0, "\x89PNG\r\n\x1A\n")) return decode_png(data);
  if (starts_with(data, 0, "GIF87a") || starts_with(data, 0, "GIF89a")) return decode_gif(data);
  // RIFF also holds other formats, so the tag after the 4-byte size must match too.
  if (starts_with(data, 0, "RIFF") && starts_with(data, 8, "WEBP")) return decode_webp(data);
  if (starts_with(data, 0, "BM")) return decode_bmp(data);
  throw Error("无法识别的图片格式");
}

}  // namespace

Image decode_image(ByteView data) {
  Decoded decoded = decode_by_content(data);
  return apply_orientation(std::move(decoded.image), decoded.orientation);
}

}  // namespace velaro::media
