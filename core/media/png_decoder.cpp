/*
 * Decodes PNG to 8-bit RGB or RGBA with libpng's simplified reader and finds the orientation by
 * its own walk over the chunks. The reader's steps depend on each other: beginning fills in the
 * size and format, the format is then replaced by the wanted one, and only then can the buffer be
 * sized and filled.
 */
#include <png.h>

#include <cstring>
#include <optional>
#include <string>

#include "base/error.h"
#include "media/decoders.h"
#include "media/exif.h"

namespace velaro::media {
namespace {

constexpr std::size_t kSignatureSize = 8;

std::uint32_t be32(ByteView b, std::size_t at) {
  return static_cast<std::uint32_t>(b[at]) << 24 | static_cast<std::uint32_t>(b[at + 1]) << 16 |
         static_cast<std::uint32_t>(b[at + 2]) << 8 | b[at + 3];
}

// The body of the "eXIf" chunk, if the file has one.
std::optional<ByteView> png_find_exif(ByteView png) {
  std::size_t at = kSignatureSize;
  while (at + 8 <= png.size()) {
    const std::uint64_t length = be32(png, at);
    // The loop condition keeps the subtraction from wrapping, and a body that runs past the end
    // stops the search.
    if (length > png.size() - at - 8) break;
    const ByteView type = png.subspan(at + 4, 4);
    if (std::memcmp(type.data(), "eXIf", 4) == 0) return png.subspan(at + 8, static_cast<std::size_t>(length));
    if (std::memcmp(type.data(), "IEND", 4) == 0) break;
    // An IHDR at 8 with a 13-byte body moves the position to 33.
    at += 8 + static_cast<std::size_t>(length) + 4;  // header, body, CRC
  }
  return std::nullopt;
}

// Frees libpng's reading state on every path.
struct PngRead {
  png_image image{};
  // libpng checks the version before reading and expects the rest of the structure to be zero.
  PngRead() { image.version = PNG_IMAGE_VERSION; }
  ~PngRead() { png_image_free(&image); }
  PngRead(const PngRead&) = delete;
  PngRead& operator=(const PngRead&) = delete;

  [[noreturn]] void fail() const { throw Error(std::string("PNG 解码失败：") + image.message); }
};

}  // namespace

Decoded decode_png(ByteView data) {
  PngRead read;
  if (!png_image_begin_read_from_memory(&read.image, data.data(), data.size())) read.fail();
  // Alpha channels and transparency chunks both make the picture RGBA.
  const bool alpha = (read.image.format & PNG_FORMAT_FLAG_ALPHA) != 0;
  read.image.format = alpha ? PNG_FORMAT_RGBA : PNG_FORMAT_RGB;
  Decoded out{allocate_image(read.image.width, read.image.height, alpha ? 4 : 3), 1};
  // A stride of 0 means packed rows. No background is needed, since alpha is either kept or
  // absent.
  if (!png_image_finish_read(&read.image, nullptr, out.image.pixels.data(), 0, nullptr)) read.fail();
  if (const auto exif = png_find_exif(data)) out.orientation = exif_orientation(*exif);
  return out;
}

}  // namespace velaro::media
