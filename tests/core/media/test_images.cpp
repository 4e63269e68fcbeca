/*
 * Produces the encoded pictures that the media tests feed to the decoders, and reads JPEG results
 * back. JPEG, PNG, GIF and WebP go through their codec libraries, while BMP files, TIFF blocks and
 * PNG chunks are put together byte by byte, so a test can also ask for headers that do not match
 * their data. Exif blocks are spliced into finished JPEG and PNG files. Output is copied into
 * Bytes before a library's own buffer is released, and a library call that fails a check throws
 * through require.
 */
#include "test_images.h"

#include <gif_lib.h>
#include <png.h>
#include <turbojpeg.h>
#include <webp/encode.h>
#include <webp/mux.h>

#include <cstring>
#include <stdexcept>

namespace velaro::media::testing {
namespace {

// Highest byte first, the order PNG uses for chunk lengths and checksums.
void put_be32(Bytes& out, std::uint32_t v) {
  for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<std::uint8_t>(v >> shift));
}

// The checksum PNG chunks carry, worked out bit by bit with the reflected polynomial. The register
// starts as all ones and is inverted at the end; empty data gives 0.
std::uint32_t crc32(const Bytes& data) {
  std::uint32_t crc = 0xFFFFFFFFu;
  for (const std::uint8_t byte : data) {
    crc ^= byte;
    for (int k = 0; k < 8; ++k) crc = crc & 1 ? (crc >> 1) ^ 0xEDB88320u : crc >> 1;
  }
  return ~crc;
}

// Output callback for giflib. UserData is the Bytes pointer handed to EGifOpen, so that object
// must live until the file is closed. giflib takes a count other than length as a failed write.
int write_to_bytes(GifFileType* gif, const GifByteType* data, int length) {
  auto* out = static_cast<Bytes*>(gif->UserData);
  out->insert(out->end(), data, data + length);
  return length;
}

// Throwing ends the test at the failed step, before a half-made file reaches the code under test.
void require(bool ok, const char* what) {
  if (!ok) throw std::runtime_error(what);
}

}  // namespace

// Builds 26 bytes: an 8-byte header, the entry count, one 12-byte entry and a zero offset for the
// next directory. A SHORT sits at the front of its four-byte value field, so the value is byte 18
// in little-endian order and byte 19 in big-endian. The orientation is not checked, which lets
// tests pass 9.
Bytes exif_tiff(int orientation, bool big_endian) {
  const auto v = static_cast<std::uint8_t>(orientation);
  if (big_endian)
    return {'M', 'M', 0, 42, 0, 0, 0, 8, 0, 1, 0x01, 0x12, 0, 3, 0, 0, 0, 1, 0, v, 0, 0, 0, 0, 0, 0};
  return {'I', 'I', 42, 0, 8, 0, 0, 0, 1, 0, 0x12, 0x01, 3, 0, 1, 0, 0, 0, v, 0, 0, 0, 0, 0, 0, 0};
}

Bytes encode_bmp(std::int32_t width, std::int32_t height, std::uint16_t bits, std::uint32_t compression,
                 const Bytes& extra, const std::vector<Bytes>& rows, std::uint32_t header) {
  // Pixels start after whichever reaches further, the extra data or the declared header. Sixteen
  // bytes of masks with a 40-byte header give max(70, 54) = 70.
  const std::size_t pixels_at = std::max<std::size_t>(54 + extra.size(), 14 + header);
  std::size_t total = pixels_at;
  // The length comes from the rows handed in, not from width and height, so a file can declare
  // more pixels than it holds.
  for (const Bytes& row : rows) total += row.size();
  Bytes b(total, 0);
  // BMP numbers are little-endian. Fields that are not written stay zero from the buffer's
  // construction.
  const auto put32 = [&](std::size_t at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) b[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
  };
  b[0] = 'B', b[1] = 'M';
  put32(10, static_cast<std::uint32_t>(pixels_at));
  put32(14, header);
  // A negative size keeps its two's complement bits: -2 is stored as 0xFFFFFFFE, and a negative
  // height marks top-down rows.
  put32(18, static_cast<std::uint32_t>(width));
  put32(22, static_cast<std::uint32_t>(height));
  b[26] = 1, b[28] = static_cast<std::uint8_t>(bits);
  put32(30, compression);
  // A palette entry takes four bytes, so twelve bytes declare three colours. Deeper formats use
  // extra for masks and leave this count at zero.
  if (bits <= 8) put32(46, static_cast<std::uint32_t>(extra.size() / 4));  // colours used
  std::copy(extra.begin(), extra.end(), b.begin() + 54);
  auto at = b.begin() + static_cast<std::ptrdiff_t>(pixels_at);
  for (const Bytes& row : rows) at = std::copy(row.begin(), row.end(), at);
  return b;
}

Bytes encode_bmp24(const Image& rgb) {
  std::vector<Bytes> rows;
  // Starts at the last row because a positive height means bottom-up. Testing before the decrement
  // lets the unsigned counter stop after row 0.
  for (std::uint32_t y = rgb.height; y-- > 0;) {
    Bytes row;
    for (std::uint32_t x = 0; x < rgb.width; ++x) {
      const std::uint8_t* p = rgb.pixel(x, y);
      row.insert(row.end(), {p[2], p[1], p[0]});
    }
    // BMP rows fill whole four-byte units: three pixels take 9 bytes and are padded to 12.
    row.resize((row.size() + 3) / 4 * 4, 0);
    rows.push_back(std::move(row));
  }
  return encode_bmp(static_cast<std::int32_t>(rgb.width), static_cast<std::int32_t>(rgb.height), 24, 0, {}, rows);
}

// The length field counts the body alone, but the checksum covers the type and the body. The type
// must have at least four characters.
Bytes png_chunk(const char* type, const Bytes& body) {
  Bytes out;
  put_be32(out, static_cast<std::uint32_t>(body.size()));
  Bytes typed(type, type + 4);
  typed.insert(typed.end(), body.begin(), body.end());
  out.insert(out.end(), typed.begin(), typed.end());
  put_be32(out, crc32(typed));
  return out;
}

Bytes encode_jpeg(const Image& rgb, int quality, std::optional<Bytes> tiff) {
  tjhandle handle = tjInitCompress();
  // With a null buffer and size 0 the library allocates the output itself, so it has to be
  // released with tjFree. TJSAMP_444 keeps colour at full resolution, which stops it from bleeding
  // across sharp edges.
  unsigned char* buffer = nullptr;
  unsigned long size = 0;
  const int result = tjCompress2(handle, rgb.pixels.data(), int(rgb.width), 0, int(rgb.height), TJPF_RGB, &buffer,
                                 &size, TJSAMP_444, quality, 0);
  // Destroyed before the result is checked, so a failed encoding does not leave the handle behind.
  tjDestroy(handle);
  require(result == 0, "jpeg encoding");
  Bytes jpeg(buffer, buffer + size);
  tjFree(buffer);
  if (tiff) {
    Bytes segment = {0xFF, 0xE1, 0, 0, 'E', 'x', 'i', 'f', 0, 0};
    segment.insert(segment.end(), tiff->begin(), tiff->end());
    // The segment length counts its own two bytes but not the FF E1 marker: a 26-byte block gives
    // 36 - 2 = 34. The field has 16 bits, so a block can be at most 65,527 bytes long.
    const std::size_t length = segment.size() - 2;
    segment[2] = static_cast<std::uint8_t>(length >> 8);
    segment[3] = static_cast<std::uint8_t>(length);
    // Goes right behind the two-byte start marker, ahead of the other segments.
    jpeg.insert(jpeg.begin() + 2, segment.begin(), segment.end());
  }
  return jpeg;
}

Bytes encode_png(const Image& image, std::optional<Bytes> tiff) {
  png_image png{};
  png.version = PNG_IMAGE_VERSION;
  png.width = image.width;
  png.height = image.height;
  png.format = image.channels == 4 ? PNG_FORMAT_RGBA : PNG_FORMAT_RGB;
  png_alloc_size_t size = 0;
  // With no buffer this call only reports the space needed; the second one writes the file.
  require(png_image_write_to_memory(&png, nullptr, &size, 0, image.pixels.data(), 0, nullptr) != 0, "png size");
  Bytes out(size);
  require(png_image_write_to_memory(&png, out.data(), &size, 0, image.pixels.data(), 0, nullptr) != 0, "png");
  out.resize(size);
  if (tiff) {
    const Bytes chunk = png_chunk("eXIf", *tiff);
    // 33 is the 8-byte signature plus 25 for IHDR: length 4, type 4, body 13 and checksum 4.
    out.insert(out.begin() + 33, chunk.begin(), chunk.end());  // after the signature and IHDR
  }
  return out;
}

Bytes encode_gif(const Image& rgb, const std::vector<std::uint32_t>& palette, std::optional<int> transparent,
                 bool interlaced) {
  // GIF colour tables have a power of two of entries, so the unused ones are filled with black.
  // The palette may hold up to 256 colours.
  std::vector<GifColorType> colours(256);
  for (std::size_t i = 0; i < palette.size(); ++i)
    colours[i] = {static_cast<GifByteType>(palette[i] >> 16), static_cast<GifByteType>(palette[i] >> 8),
                  static_cast<GifByteType>(palette[i])};
  Bytes out;
  int error = 0;
  GifFileType* gif = EGifOpen(&out, write_to_bytes, &error);
  require(gif != nullptr, "gif open");
  ColorMapObject* map = GifMakeMapObject(256, colours.data());
  // Extensions belong to the 89a version, and this has to be set before the screen descriptor
  // writes the file header.
  EGifSetGifVersion(gif, true);
  require(EGifPutScreenDesc(gif, int(rgb.width), int(rgb.height), 8, 0, map) == GIF_OK, "gif screen");
  if (transparent) {
    // The flag 0x01 switches transparency on, the two zeros are the delay, and the last byte is
    // the index. The block applies to the image that follows, so it is written first.
    const GifByteType block[4] = {0x01, 0, 0, static_cast<GifByteType>(*transparent)};
    require(EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, 4, block) == GIF_OK, "gif extension");
  }
  require(EGifPutImageDesc(gif, 0, 0, int(rgb.width), int(rgb.height), interlaced, nullptr) == GIF_OK, "gif image");
  // giflib stores lines in the order they arrive, so interlacing has to be done here. Nineteen
  // rows go out as 0, 8, 16, then 4, 12, then 2, 6, 10, 14, 18, then the odd rows.
  std::vector<int> rows;
  for (const auto& [start, step] : interlaced ? std::vector<std::pair<int, int>>{{0, 8}, {4, 8}, {2, 4}, {1, 2}}
                                             : std::vector<std::pair<int, int>>{{0, 1}})
    for (int y = start; y < int(rgb.height); y += step) rows.push_back(y);
  std::vector<GifPixelType> line(rgb.width);
  for (const int y : rows) {
    for (std::uint32_t x = 0; x < rgb.width; ++x) {
      const std::uint8_t* p = rgb.pixel(x, std::uint32_t(y));
      const std::uint32_t value = std::uint32_t(p[0]) << 16 | p[1] << 8 | p[2];
      // Looks for an exact match and takes the first. A colour missing from the palette throws
      // instead of being replaced by a near one.
      std::size_t index = 0;
      while (index < palette.size() && palette[index] != value) ++index;
      require(index < palette.size(), "colour not in the palette");
      line[x] = static_cast<GifPixelType>(index);
    }
    require(EGifPutLine(gif, line.data(), int(rgb.width)) == GIF_OK, "gif line");
  }
  // Closing writes the trailer and frees the file object, so out is complete only from here on.
  // The colour map is still ours to free, as giflib made its own copy.
  require(EGifCloseFile(gif, &error) == GIF_OK, "gif close");
  GifFreeMapObject(map);
  return out;
}

Bytes encode_webp_lossless(const Image& image) {
  std::uint8_t* buffer = nullptr;
  const int stride = int(image.width * image.channels);
  // The encoder follows the channel count, so an RGB picture gives a file without alpha. A size of
  // 0 signals failure.
  const std::size_t size =
      image.channels == 4 ? WebPEncodeLosslessRGBA(image.pixels.data(), int(image.width), int(image.height), stride, &buffer)
                          : WebPEncodeLosslessRGB(image.pixels.data(), int(image.width), int(image.height), stride, &buffer);
  require(size > 0, "webp");
  Bytes out(buffer, buffer + size);
  WebPFree(buffer);
  return out;
}

Bytes encode_webp_lossy(const Image& rgb) {
  std::uint8_t* buffer = nullptr;
  const std::size_t size =
      WebPEncodeRGB(rgb.pixels.data(), int(rgb.width), int(rgb.height), int(rgb.width * 3), 90, &buffer);
  require(size > 0, "webp");
  Bytes out(buffer, buffer + size);
  WebPFree(buffer);
  return out;
}

Bytes encode_webp_animation(const Image& first, const Image& second) {
  WebPAnimEncoderOptions options;
  require(WebPAnimEncoderOptionsInit(&options) != 0, "anim options");
  // The first picture sets the canvas, and the second must have the same size or adding it fails.
  // Both need four channels.
  WebPAnimEncoder* encoder = WebPAnimEncoderNew(int(first.width), int(first.height), &options);
  require(encoder != nullptr, "anim encoder");
  WebPConfig config;
  require(WebPConfigInit(&config) != 0, "webp config");
  // Lossless, so that a test can compare a frame's colours exactly.
  config.lossless = 1;
  int timestamp = 0;
  for (const Image* frame : {&first, &second}) {
    WebPPicture picture;
    require(WebPPictureInit(&picture) != 0, "picture");
    // Must be set before the import, which then stores ARGB, the form lossless coding works on,
    // rather than YUV.
    picture.use_argb = 1;
    picture.width = int(frame->width);
    picture.height = int(frame->height);
    require(WebPPictureImportRGBA(&picture, frame->pixels.data(), int(frame->width * 4)) != 0, "import");
    require(WebPAnimEncoderAdd(encoder, &picture, timestamp, &config) != 0, "add frame");
    WebPPictureFree(&picture);
    timestamp += 100;
  }
  // An empty frame ends the animation. Its time, 200, gives the second frame its 100 ms, since a
  // frame lasts until the next timestamp.
  require(WebPAnimEncoderAdd(encoder, nullptr, timestamp, nullptr) != 0, "end");
  WebPData data;
  WebPDataInit(&data);
  require(WebPAnimEncoderAssemble(encoder, &data) != 0, "assemble");
  // The copy has to come before WebPDataClear, which frees the assembled bytes.
  Bytes out(data.bytes, data.bytes + data.size);
  WebPDataClear(&data);
  WebPAnimEncoderDelete(encoder);
  return out;
}

Image decode_jpeg(const Bytes& jpeg) {
  tjhandle handle = tjInitDecompress();
  int width = 0, height = 0, subsampling = 0, colorspace = 0;
  // The header is read first because the pixel buffer must have its full size before
  // decompression.
  require(tjDecompressHeader3(handle, jpeg.data(), jpeg.size(), &width, &height, &subsampling, &colorspace) == 0,
          "jpeg header");
  Image image;
  image.width = std::uint32_t(width);
  image.height = std::uint32_t(height);
  image.channels = 3;
  image.pixels.resize(std::size_t(width) * height * 3);
  require(tjDecompress2(handle, jpeg.data(), jpeg.size(), image.pixels.data(), width, 0, height, TJPF_RGB, 0) == 0,
          "jpeg");
  tjDestroy(handle);
  return image;
}

}  // namespace velaro::media::testing
