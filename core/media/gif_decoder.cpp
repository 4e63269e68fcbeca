/*
 * Decodes the first image of a GIF held in memory into an RGBA canvas, using giflib. decode_gif
 * walks the records in file order, keeping the transparent index of the latest graphic control
 * extension, and passes it to read_first_frame at the first image. The extension stands before the
 * image it applies to, so the index has to be kept across records. A giflib failure becomes an
 * Error through fail, and the deleter closes the handle on the way out.
 */
#include <gif_lib.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <memory>
#include <string>

#include "base/error.h"
#include "media/decoders.h"

namespace velaro::media {
namespace {

struct Source {
  ByteView data;
  std::size_t at = 0;
};

// Copies no more than is left, so at never passes the end and the subtraction cannot wrap. With 10
// bytes left and 255 wanted it returns 10, then 0; giflib takes a short count as a read error.
int read_source(GifFileType* gif, GifByteType* buffer, int wanted) {
  auto* source = static_cast<Source*>(gif->UserData);
  const std::size_t count = std::min<std::size_t>(static_cast<std::size_t>(wanted), source->data.size() - source->at);
  std::memcpy(buffer, source->data.data() + source->at, count);
  source->at += count;
  return static_cast<int>(count);
}

struct GifCloser {
  void operator()(GifFileType* gif) const {
    int ignored = 0;
    DGifCloseFile(gif, &ignored);
  }
};

// GifErrorString gives null for a code it does not know, and the number is then shown instead.
[[noreturn]] void fail(int code) {
  const char* text = GifErrorString(code);
  throw Error(std::string("GIF 解码失败：") + (text ? text : "error " + std::to_string(code)));
}

[[noreturn]] void fail(const GifFileType* gif) { fail(gif->Error); }

// The transparent palette index that a graphic control extension names, or -1.
int transparent_index(const GifByteType* block) {
  // block[0] counts the data bytes that follow, so at least 4 guarantees that block[4] exists. The
  // bytes 4, 1, 0, 0, 7 give index 7; with the low flag bit clear the result is -1.
  if (block && block[0] >= 4 && (block[1] & 0x01)) return block[4];
  return -1;
}

// The rows of an image in the order they are stored: interlaced images come
// in four passes.
std::vector<int> stored_row_order(int height, bool interlaced) {
  std::vector<int> rows;
  if (!interlaced) {
    for (int y = 0; y < height; ++y) rows.push_back(y);
    return rows;
  }
  // For a height of 10 the passes give rows 0 8, then 4, then 2 6, then 1 3 5 7 9.
  constexpr std::array<int, 4> kStart = {0, 4, 2, 1}, kStep = {8, 8, 4, 2};
  for (std::size_t pass = 0; pass < 4; ++pass)
    for (int y = kStart[pass]; y < height; y += kStep[pass]) rows.push_back(y);
  return rows;
}

Image read_first_frame(GifFileType* gif, int transparent) {
  if (DGifGetImageDesc(gif) == GIF_ERROR) fail(gif);
  const GifImageDesc& desc = gif->Image;
  // An image's own palette takes precedence over the one shared by the whole file.
  const ColorMapObject* palette = desc.ColorMap ? desc.ColorMap : gif->SColorMap;
  if (!palette) throw Error("GIF 解码失败：没有调色板");
  // The screen grows to hold a first frame that does not fit on it.
  const std::uint64_t width = std::max<std::int64_t>(gif->SWidth, std::int64_t{desc.Left} + desc.Width);
  // The sum is made in 64 bits so that it cannot overflow an int. A screen 10 high with an image 8
  // high at top 5 gives a canvas 13 high.
  const std::uint64_t height = std::max<std::int64_t>(gif->SHeight, std::int64_t{desc.Top} + desc.Height);
  Image canvas = allocate_image(width, height, 4);
  std::vector<GifPixelType> line(static_cast<std::size_t>(desc.Width));
  for (const int y : stored_row_order(desc.Height, desc.Interlace)) {
    if (desc.Width > 0 && DGifGetLine(gif, line.data(), desc.Width) == GIF_ERROR) fail(gif);
    for (int x = 0; x < desc.Width; ++x) {
      const int index = line[static_cast<std::size_t>(x)];
      // A skipped pixel keeps the zeros of allocate_image and so stays fully transparent. The
      // bound also protects the palette read below, and a transparent value of -1 matches no
      // index.
      if (index == transparent || index >= palette->ColorCount) continue;
      const GifColorType& colour = palette->Colors[index];
      std::uint8_t* p = canvas.pixel(static_cast<std::uint32_t>(desc.Left + x), static_cast<std::uint32_t>(desc.Top + y));
      p[0] = colour.Red;
      p[1] = colour.Green;
      p[2] = colour.Blue;
      p[3] = 255;
    }
  }
  return canvas;
}

}  // namespace

Decoded decode_gif(ByteView data) {
  Source source{data};
  int error = 0;
  const std::unique_ptr<GifFileType, GifCloser> gif(DGifOpen(&source, read_source, &error));
  if (!gif) fail(error);
  int transparent = -1;
  while (true) {
    GifRecordType type = UNDEFINED_RECORD_TYPE;
    if (DGifGetRecordType(gif.get(), &type) == GIF_ERROR) fail(gif.get());
    if (type == IMAGE_DESC_RECORD_TYPE) return {read_first_frame(gif.get(), transparent), 1};
    if (type == TERMINATE_RECORD_TYPE) throw Error("GIF 解码失败：没有图像");
    if (type == EXTENSION_RECORD_TYPE) {
      int code = 0;
      GifByteType* block = nullptr;
      if (DGifGetExtension(gif.get(), &code, &block) == GIF_ERROR) fail(gif.get());
      if (code == GRAPHICS_EXT_FUNC_CODE) transparent = transparent_index(block);
      // The remaining sub-blocks must be read until giflib gives null, or the next record type
      // would be read from inside this extension.
      while (block) {
        if (DGifGetExtensionNext(gif.get(), &block) == GIF_ERROR) fail(gif.get());
      }
    }
  }
}

}  // namespace velaro::media
