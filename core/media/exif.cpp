/*
 * Finds the orientation tag in the first directory of an EXIF block and returns its value from 1
 * to 8. Missing, damaged or unexpected data gives 1 instead of an error.
 */
#include "media/exif.h"

#include <cstdint>
#include <cstring>

namespace velaro::media {
namespace {

constexpr std::uint16_t kOrientationTag = 0x0112;
constexpr std::uint16_t kTypeShort = 3;
constexpr std::uint8_t kExifPrefix[6] = {'E', 'x', 'i', 'f', 0, 0};

class TiffReader {
 public:
  TiffReader(ByteView data, bool big_endian) : data_(data), big_endian_(big_endian) {}

  bool has(std::size_t at, std::size_t count) const { return at <= data_.size() && count <= data_.size() - at; }

  std::uint16_t u16(std::size_t at) const {
    return big_endian_ ? static_cast<std::uint16_t>(data_[at] << 8 | data_[at + 1])
                       : static_cast<std::uint16_t>(data_[at + 1] << 8 | data_[at]);
  }

  std::uint32_t u32(std::size_t at) const {
    const std::uint32_t first = u16(at), second = u16(at + 2);
    return big_endian_ ? first << 16 | second : second << 16 | first;
  }

 private:
  ByteView data_;
  bool big_endian_;
};

}  // namespace

int exif_orientation(ByteView tiff) {
  // The prefix must go first, because the directory offset counts from the TIFF header.
  if (tiff.size() >= 6 && std::memcmp(tiff.data(), kExifPrefix, 6) == 0) tiff = tiff.subspan(6);
  if (tiff.size() < 8) return 1;
  const bool little = tiff[0] == 'I' && tiff[1] == 'I';
  const bool big = tiff[0] == 'M' && tiff[1] == 'M';
  if (!little && !big) return 1;
  const TiffReader in(tiff, big);
  if (in.u16(2) != 42) return 1;
  const std::size_t ifd = in.u32(4);
  if (!in.has(ifd, 2)) return 1;
  const std::size_t entries = in.u16(ifd);
  for (std::size_t k = 0; k < entries; ++k) {
    // Two bytes of entry count precede the 12-byte entries, so with the directory at 8, entry 1
    // starts at 22.
    const std::size_t entry = ifd + 2 + 12 * k;
    if (!in.has(entry, 12)) return 1;
    if (in.u16(entry) != kOrientationTag) continue;
    if (in.u16(entry + 2) != kTypeShort) return 1;
    // The value follows tag, type and a four-byte count. A short fills the first two bytes of its
    // field in either byte order, so u16 is right for both.
    const int value = in.u16(entry + 8);
    return value >= 1 && value <= 8 ? value : 1;
  }
  return 1;
}

}  // namespace velaro::media
