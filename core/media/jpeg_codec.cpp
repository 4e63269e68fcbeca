/*
 * Decodes JPEG to packed RGB and encodes it back through TurboJPEG, with a Handle that frees the
 * codec when an error is thrown. Decoding reads the header for the size, allocates, fills the
 * pixels, and last searches the raw bytes for the EXIF orientation.
 */
#include "media/jpeg_codec.h"

#include <turbojpeg.h>

#include <cstring>
#include <memory>
#include <optional>
#include <string>

#include "base/error.h"
#include "media/decoders.h"
#include "media/exif.h"

namespace velaro::media {
namespace {

struct HandleCloser {
  void operator()(void* handle) const { tjDestroy(handle); }
};
using Handle = std::unique_ptr<void, HandleCloser>;

constexpr std::uint8_t kJpegExifPrefix[6] = {'E', 'x', 'i', 'f', 0, 0};

// The body of the first APP1 "Exif" segment before the scan data, if any.
std::optional<ByteView> find_exif(ByteView jpeg) {
  std::size_t at = 2;  // after SOI
  while (at + 4 <= jpeg.size() && jpeg[at] == 0xFF) {
    const std::uint8_t marker = jpeg[at + 1];
    // Extra 0xFF bytes may pad a marker; moving on by one lets the last of them lead it.
    if (marker == 0xFF) {  // fill byte
      ++at;
      continue;
    }
    if (marker == 0xDA || marker == 0xD9) break;  // start of scan, end of image
    const std::size_t length = static_cast<std::size_t>(jpeg[at + 2] << 8 | jpeg[at + 3]);
    // The length counts its own two bytes, so less than 2 is malformed. A segment at 2 with length
    // 16 has a 14-byte body at 6, and the next marker is at 20.
    if (length < 2 || at + 2 + length > jpeg.size()) break;
    const ByteView body = jpeg.subspan(at + 4, length - 2);
    // The body keeps its "Exif" prefix, which exif_orientation skips.
    if (marker == 0xE1 && body.size() >= 6 && std::memcmp(body.data(), kJpegExifPrefix, 6) == 0) return body;
    at += 2 + length;
  }
  return std::nullopt;
}

// The text is copied into the exception before unwinding destroys the handle it belongs to.
[[noreturn]] void fail(void* handle, const char* what) {
  throw Error(std::string(what) + tjGetErrorStr2(handle));
}

}  // namespace

Decoded decode_jpeg(ByteView data) {
  const Handle handle(tjInitDecompress());
  if (!handle) throw Error(std::string("JPEG 解码失败：") + tjGetErrorStr2(nullptr));
  int width = 0, height = 0, subsampling = 0, colorspace = 0;
  if (tjDecompressHeader3(handle.get(), data.data(), data.size(), &width, &height, &subsampling, &colorspace) != 0)
    fail(handle.get(), "JPEG 解码失败：");
  // Three channels match TJPF_RGB, and the pitch of 0 below means rows without padding, as Image
  // stores them.
  Decoded out{allocate_image(static_cast<std::uint64_t>(width), static_cast<std::uint64_t>(height), 3), 1};
  // A warning (a damaged but readable file) still gives a picture.
  if (tjDecompress2(handle.get(), data.data(), data.size(), out.image.pixels.data(), width, 0, height, TJPF_RGB, 0) !=
          0 &&
      tjGetErrorCode(handle.get()) != TJERR_WARNING)
    fail(handle.get(), "JPEG 解码失败：");
  if (const auto exif = find_exif(data)) out.orientation = exif_orientation(*exif);
  return out;
}

Bytes encode_jpeg(const Image& rgb, int quality) {
  const Handle handle(tjInitCompress());
  if (!handle) throw Error(std::string("JPEG 编码失败：") + tjGetErrorStr2(nullptr));
  // A null buffer makes TurboJPEG allocate the output, which must then go back through tjFree.
  unsigned char* buffer = nullptr;
  unsigned long size = 0;
  const int result = tjCompress2(handle.get(), rgb.pixels.data(), static_cast<int>(rgb.width), 0,
                                 static_cast<int>(rgb.height), TJPF_RGB, &buffer, &size, TJSAMP_420, quality, 0);
  // Ownership is taken before the result is tested, so that a failed compression frees its buffer
  // too.
  const std::unique_ptr<unsigned char, decltype(&tjFree)> owned(buffer, &tjFree);
  if (result != 0) fail(handle.get(), "JPEG 编码失败：");
  return Bytes(buffer, buffer + size);
}

}  // namespace velaro::media
