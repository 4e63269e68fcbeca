/*
 * Decodes WebP to RGB or RGBA with libwebp. The features read from the header give the size and
 * decide the path: a still picture is decoded straight into the image, an animation goes through
 * the animation decoder for its first frame. The orientation is then looked up separately with the
 * demuxer.
 */
#include <webp/decode.h>
#include <webp/demux.h>

#include <algorithm>
#include <memory>
#include <string>

#include "base/error.h"
#include "media/decoders.h"
#include "media/exif.h"

namespace velaro::media {
namespace {

[[noreturn]] void fail(const std::string& why) { throw Error("WebP 解码失败：" + why); }

std::string status_text(VP8StatusCode status) {
  switch (status) {
    case VP8_STATUS_OUT_OF_MEMORY: return "内存不足";
    case VP8_STATUS_INVALID_PARAM: return "参数无效";
    case VP8_STATUS_BITSTREAM_ERROR: return "数据损坏";
    case VP8_STATUS_UNSUPPORTED_FEATURE: return "不支持的特性";
    case VP8_STATUS_NOT_ENOUGH_DATA: return "数据不完整";
    // Codes without a text of their own are shown by number.
    default: return "错误 " + std::to_string(static_cast<int>(status));
  }
}

struct DemuxCloser {
  void operator()(WebPDemuxer* demux) const { WebPDemuxDelete(demux); }
};

struct AnimCloser {
  void operator()(WebPAnimDecoder* decoder) const { WebPAnimDecoderDelete(decoder); }
};

int orientation_of(const WebPData& webp) {
  const std::unique_ptr<WebPDemuxer, DemuxCloser> demux(WebPDemux(&webp));
  // Data that cannot be demuxed or has no EXIF flag counts as upright and does not fail the
  // decoding.
  if (!demux || !(WebPDemuxGetI(demux.get(), WEBP_FF_FORMAT_FLAGS) & EXIF_FLAG)) return 1;
  WebPChunkIterator chunk;
  // Chunk numbers start at 1, so this asks for the first EXIF chunk.
  if (!WebPDemuxGetChunk(demux.get(), "EXIF", 1, &chunk)) return 1;
  // The orientation is worked out before the iterator is released, while the chunk's bytes still
  // belong to a live demuxer.
  const int orientation = exif_orientation(ByteView(chunk.chunk.bytes, chunk.chunk.size));
  WebPDemuxReleaseChunkIterator(&chunk);
  return orientation;
}

// The first frame composed on the animation's canvas.
Image first_frame(const WebPData& webp, std::uint32_t width, std::uint32_t height) {
  Image image = allocate_image(width, height, 4);
  WebPAnimDecoderOptions options;
  // This writes the defaults, so it must run before the fields below are set. It fails when the
  // library's interface version does not match the header.
  if (!WebPAnimDecoderOptionsInit(&options)) fail("参数无效");
  options.color_mode = MODE_RGBA;
  options.use_threads = 0;
  const std::unique_ptr<WebPAnimDecoder, AnimCloser> decoder(WebPAnimDecoderNew(&webp, &options));
  if (!decoder) fail("动画数据无效");
  std::uint8_t* frame = nullptr;
  int timestamp = 0;
  if (!WebPAnimDecoderGetNext(decoder.get(), &frame, &timestamp)) fail("动画首帧无效");
  // The frame lies in memory owned by the decoder, which goes away on return, so the pixels are
  // copied. They are RGBA, like the four-channel image.
  std::copy_n(frame, image.pixels.size(), image.pixels.begin());
  return image;
}

}  // namespace

Decoded decode_webp(ByteView data) {
  WebPBitstreamFeatures features;
  const VP8StatusCode status = WebPGetFeatures(data.data(), data.size(), &features);
  if (status != VP8_STATUS_OK) fail(status_text(status));
  const WebPData webp{data.data(), data.size()};
  const auto width = static_cast<std::uint32_t>(features.width), height = static_cast<std::uint32_t>(features.height);
  Decoded out;
  if (features.has_animation) {
    out.image = first_frame(webp, width, height);
  } else {
    // A still picture gets a fourth channel only when it has alpha, whereas an animation's frame
    // has four in either case.
    out.image = allocate_image(width, height, features.has_alpha ? 4 : 3);
    // allocate_image has already limited the picture to 268,435,456 bytes, so the length of one
    // row fits an int.
    const int stride = static_cast<int>(width * out.image.channels);
    const std::uint8_t* written =
        features.has_alpha
            ? WebPDecodeRGBAInto(data.data(), data.size(), out.image.pixels.data(), out.image.pixels.size(), stride)
            : WebPDecodeRGBInto(data.data(), data.size(), out.image.pixels.data(), out.image.pixels.size(), stride);
    if (!written) fail("数据损坏");
  }
  out.orientation = orientation_of(webp);
  return out;
}

}  // namespace velaro::media
