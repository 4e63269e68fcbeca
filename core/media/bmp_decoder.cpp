/*
 * Decodes a bitmap held in memory into top-down RGB or RGBA rows. read_layout turns the headers
 * into one Layout, which decides how decode_bmp finds and unpacks each pixel: through the palette,
 * as plain BGR bytes, or through the Field masks. Reader does not check bounds when it reads, so
 * each region is first tested with has(). Problems found on the way end in fail(), which throws.
 */
#include <algorithm>
#include <bit>
#include <cstdint>
#include <limits>
#include <string>

#include "base/error.h"
#include "media/decoders.h"

// Windows bitmaps: the core and info headers and their later versions,
// palette pictures of 1, 4 and 8 bits, 16 and 32 bits with or without bit
// fields, and 24 bits; uncompressed only.
namespace velaro::media {
namespace {

constexpr std::size_t kFileHeader = 14;
constexpr std::uint32_t kCoreHeader = 12;
constexpr std::uint32_t kInfoHeader = 40;
constexpr std::uint32_t kRgb = 0;
constexpr std::uint32_t kBitFields = 3;
constexpr std::uint32_t kAlphaBitFields = 6;

[[noreturn]] void fail(const std::string& why) { throw Error("BMP 解码失败：" + why); }

class Reader {
 public:
  explicit Reader(ByteView data) : data_(data) {}
  // Subtracting instead of adding `at` and `count` keeps a huge value from the file from wrapping
  // around and passing. The read methods below rely on callers having asked this first.
  bool has(std::uint64_t at, std::uint64_t count) const { return at <= data_.size() && count <= data_.size() - at; }
  std::uint16_t u16(std::size_t at) const { return static_cast<std::uint16_t>(data_[at] | data_[at + 1] << 8); }
  std::uint32_t u32(std::size_t at) const { return static_cast<std::uint32_t>(u16(at)) | std::uint32_t{u16(at + 2)} << 16; }
  std::uint8_t u8(std::size_t at) const { return data_[at]; }

 private:
  ByteView data_;
};

// One colour channel of a bit-field pixel, scaled to 8 bits.
struct Field {
  std::uint32_t mask = 0;
  int shift = 0;
  std::uint32_t max = 0;

  // `shift` is the number of zero bits below the mask and `max` the largest value the channel can
  // hold. For 0x7C00 that is shift 10 and max 31. An empty mask leaves `max` 0, which the call
  // operator must not divide by.
  explicit Field(std::uint32_t m = 0) : mask(m), shift(m ? std::countr_zero(m) : 0), max(m ? m >> shift : 0) {}

  std::uint8_t operator()(std::uint32_t pixel) const {
    if (!mask) return 0;
    const std::uint64_t raw = (pixel & mask) >> shift;
    // Adding half of `max` rounds to nearest: with max 31, raw 16 gives (4080 + 15) / 31 = 132 and
    // raw 31 gives 255. The 64-bit type is needed because a wide mask times 255 exceeds 32 bits.
    return static_cast<std::uint8_t>((raw * 255 + max / 2) / max);
  }
};

struct Layout {
  std::int64_t width = 0;
  std::int64_t height = 0;  // negative: rows from the top
  std::uint16_t bits = 0;
  std::uint32_t compression = kRgb;
  std::uint32_t colours_used = 0;
  std::uint32_t header = 0;
  Field red, green, blue, alpha;
};

Layout read_layout(const Reader& in) {
  if (!in.has(0, kFileHeader + 4)) fail("文件头不完整");
  Layout l;
  l.header = in.u32(kFileHeader);
  // This covers the fixed-offset reads below: a core header reaches byte 26 and an info header
  // byte 54. Offsets there count from the start of the file, so they include the 14-byte file
  // header.
  if (!in.has(kFileHeader, l.header)) fail("文件头不完整");
  if (l.header == kCoreHeader) {
    l.width = in.u16(18);
    l.height = in.u16(20);
    l.bits = in.u16(24);
  } else if (l.header >= kInfoHeader) {
    l.width = static_cast<std::int32_t>(in.u32(18));
    // Read as signed, so 0xFFFFFFFE means -2: two rows stored from the top.
    l.height = static_cast<std::int32_t>(in.u32(22));
    l.bits = in.u16(28);
    l.compression = in.u32(30);
    l.colours_used = in.u32(46);
  } else {
    fail("不支持的文件头");
  }
  if (l.width < 0 || l.height == std::numeric_limits<std::int32_t>::min()) fail("尺寸无效");

  if (l.compression == kBitFields || l.compression == kAlphaBitFields) {
    if (l.bits != 16 && l.bits != 32) fail("位域只用于 16 位和 32 位图");
    // The masks follow the info header, or are part of a later one.
    const std::size_t masks = kFileHeader + kInfoHeader;
    // A header of 56 bytes ends at byte 70, just past a fourth mask at 66 to 69, so the alpha mask
    // is present whatever the compression value says.
    const bool has_alpha = l.compression == kAlphaBitFields || l.header >= 56;
    if (!in.has(masks, has_alpha ? 16 : 12)) fail("位域不完整");
    l.red = Field(in.u32(masks));
    l.green = Field(in.u32(masks + 4));
    l.blue = Field(in.u32(masks + 8));
    if (has_alpha) l.alpha = Field(in.u32(masks + 12));
  } else if (l.compression != kRgb) {
    fail("不支持的压缩方式 " + std::to_string(l.compression));
  } else if (l.bits == 16) {
    // Without masks in the file, 16-bit pixels are five bits per channel and the top bit is
    // ignored. In the 32-bit case below the top byte is ignored too, so both give RGB without
    // alpha.
    l.red = Field(0x7C00), l.green = Field(0x03E0), l.blue = Field(0x001F);
  } else if (l.bits == 32) {
    l.red = Field(0xFF0000), l.green = Field(0xFF00), l.blue = Field(0xFF);
  }
  // decode_bmp relies on this list: it treats 8 bits or fewer as palette indices, 24 as bytes, and
  // what remains as 16 or 32.
  if (l.bits != 1 && l.bits != 4 && l.bits != 8 && l.bits != 16 && l.bits != 24 && l.bits != 32)
    fail("不支持的位深 " + std::to_string(l.bits));
  return l;
}

// Palette entries are BGR (core header) or BGRX, right after the headers and any bit fields.
std::vector<std::uint8_t> read_palette(const Reader& in, const Layout& l) {
  const std::size_t entry = l.header == kCoreHeader ? 3 : 4;
  std::size_t at = kFileHeader + l.header;
  if (l.header == kInfoHeader && l.compression == kBitFields) at += 12;
  if (l.header == kInfoHeader && l.compression == kAlphaBitFields) at += 16;
  // A count of zero means the full palette, 16 colours for 4 bits. The cap of 256 keeps the copy
  // inside the table, whatever the file claims.
  const std::size_t count = std::min<std::size_t>(l.colours_used ? l.colours_used : 1u << l.bits, 256);
  if (!in.has(at, count * entry)) fail("调色板不完整");
  std::vector<std::uint8_t> rgb(256 * 3, 0);  // indices past the palette read as black
  for (std::size_t i = 0; i < count; ++i) {
    rgb[3 * i] = in.u8(at + i * entry + 2);
    rgb[3 * i + 1] = in.u8(at + i * entry + 1);
    rgb[3 * i + 2] = in.u8(at + i * entry);
  }
  return rgb;
}

}  // namespace

Decoded decode_bmp(ByteView data) {
  const Reader in(data);
  const Layout l = read_layout(in);
  const auto width = static_cast<std::uint64_t>(l.width);
  const auto height = static_cast<std::uint64_t>(l.height < 0 ? -l.height : l.height);
  // A header may have an alpha field with an empty mask; the picture then gets three channels, and
  // the pixel loop must not write p[3].
  Decoded out{allocate_image(width, height, l.alpha.mask ? 4 : 3), 1};
  if (width == 0 || height == 0) return out;

  const std::uint64_t offset = in.u32(10);
  // Rows are padded to four bytes: five pixels of 24 bits are 120 bits, which gives a stride of 16
  // bytes.
  const std::uint64_t stride = (width * l.bits + 31) / 32 * 4;
  // One check for all rows; the pixel loop reads without any further test.
  if (!in.has(offset, stride * height)) fail("像素数据不完整");
  const std::vector<std::uint8_t> palette = l.bits <= 8 ? read_palette(in, l) : std::vector<std::uint8_t>{};

  Image& image = out.image;
  for (std::uint32_t y = 0; y < image.height; ++y) {
    // Bottom-up files keep the last row first, so with height 3 output row 0 comes from stored row
    // 2.
    const std::uint32_t stored = l.height < 0 ? y : image.height - 1 - y;
    const std::size_t row = offset + stored * stride;
    for (std::uint32_t x = 0; x < image.width; ++x) {
      std::uint8_t* p = image.pixel(x, y);
      if (l.bits <= 8) {
        const std::size_t bit = static_cast<std::size_t>(x) * l.bits;
        // The leftmost pixel sits in the highest bits. With 4 bits and x = 3, `bit` is 12, so the
        // index is the low half of byte 1 (shift 0).
        const unsigned index = (in.u8(row + bit / 8) >> (8 - l.bits - bit % 8)) & ((1u << l.bits) - 1);
        std::copy_n(palette.data() + 3 * index, 3, p);
      } else if (l.bits == 24) {
        const std::size_t at = row + 3 * static_cast<std::size_t>(x);
        p[0] = in.u8(at + 2), p[1] = in.u8(at + 1), p[2] = in.u8(at);
      } else {
        const std::uint32_t v = l.bits == 16 ? in.u16(row + 2 * static_cast<std::size_t>(x))
                                             : in.u32(row + 4 * static_cast<std::size_t>(x));
        p[0] = l.red(v), p[1] = l.green(v), p[2] = l.blue(v);
        if (l.alpha.mask) p[3] = l.alpha(v);
      }
    }
  }
  return out;
}

}  // namespace velaro::media
