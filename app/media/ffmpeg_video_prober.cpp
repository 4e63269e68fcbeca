/*
 * Reads a video's duration, pixel size and first frame through FFmpeg. probe() runs probeVideoFile
 * on a pool thread and brings the result or the exception back to the main thread, where the
 * waiting coroutine resumes. probeVideoFile opens the input, picks the best video stream and fills
 * in duration and size; only then does it set up a decoder, and one that cannot be opened or
 * yields no picture leaves just the frame out.
 */
#include "media/ffmpeg_video_prober.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/dict.h>
#include <libavutil/imgutils.h>
#include <libavutil/log.h>
#include <libswscale/swscale.h>
}

#include <QBuffer>
#include <QCoreApplication>
#include <QImage>
#include <QThreadPool>
#include <algorithm>
#include <exception>
#include <memory>
#include <stdexcept>
#include <string>

#include "relay_client/one_shot.h"

namespace velaro::app {
namespace {

constexpr int kFrameSide = 512;
// Counts packets of every stream, so audio uses up the limit too.
constexpr int kMaxPackets = 2'000;
constexpr int kMaxSide = 16'384;
// Containers of camera and phone videos; no playlist or concatenation
// formats, which would read further files or URLs.
constexpr const char* kFormats = "mov,mp4,m4a,3gp,3g2,mj2,matroska,webm,avi,mpegts,flv,mpeg,asf";

std::string avError(int code) {
  char text[AV_ERROR_MAX_STRING_SIZE] = {};
  av_strerror(code, text, sizeof text);
  return text;
}

struct InputCloser {
  void operator()(AVFormatContext* context) const { avformat_close_input(&context); }
};
struct CodecFreer {
  void operator()(AVCodecContext* context) const { avcodec_free_context(&context); }
};
struct PacketFreer {
  void operator()(AVPacket* packet) const { av_packet_free(&packet); }
};
struct FrameFreer {
  void operator()(AVFrame* frame) const { av_frame_free(&frame); }
};
struct ScalerFreer {
  void operator()(SwsContext* scaler) const { sws_freeContext(scaler); }
};

std::unique_ptr<AVFormatContext, InputCloser> openInput(const QString& path) {
  AVDictionary* options = nullptr;
  av_dict_set(&options, "protocol_whitelist", "file", 0);
  av_dict_set(&options, "format_whitelist", kFormats, 0);
  AVFormatContext* raw = nullptr;
  const int opened = avformat_open_input(&raw, path.toUtf8().constData(), nullptr, &options);
  // avformat_open_input leaves the options it did not use in the dictionary, which the caller must
  // free whether or not the opening worked.
  av_dict_free(&options);
  if (opened < 0) throw std::runtime_error("cannot open the video: " + avError(opened));
  // Owned only from here: on failure avformat_open_input frees the context itself.
  std::unique_ptr<AVFormatContext, InputCloser> input(raw);
  const int found = avformat_find_stream_info(input.get(), nullptr);
  if (found < 0) throw std::runtime_error("cannot read the video's streams: " + avError(found));
  return input;
}

qint64 durationOf(const AVFormatContext& input, const AVStream& stream) {
  // AV_TIME_BASE is 1,000,000, so 12,345,678 becomes 12,345 ms. An unknown duration is a negative
  // number and falls through to the stream's, where 900,000 ticks of 1/90,000 s become 10,000 ms.
  if (input.duration > 0) return input.duration / (AV_TIME_BASE / 1000);
  if (stream.duration > 0) return av_rescale_q(stream.duration, stream.time_base, AVRational{1, 1000});
  return 0;
}

// The frame scaled to fit kFrameSide, as PNG.
std::optional<QByteArray> pngOf(const AVFrame& frame) {
  // 1920x1080 gives 512x288. The cap at 1.0 keeps 320x240 as it is, and the lower bound of 1 saves
  // the height of a 2000x1 frame, which would round down to 0.
  const double scale = std::min(1.0, static_cast<double>(kFrameSide) / std::max(frame.width, frame.height));
  const int width = std::max(1, static_cast<int>(frame.width * scale));
  const int height = std::max(1, static_cast<int>(frame.height * scale));
  std::unique_ptr<SwsContext, ScalerFreer> scaler(
      sws_getContext(frame.width, frame.height, static_cast<AVPixelFormat>(frame.format), width, height,
                     AV_PIX_FMT_RGB24, SWS_BILINEAR, nullptr, nullptr, nullptr));
  if (!scaler) return std::nullopt;
  QImage image(width, height, QImage::Format_RGB888);
  std::uint8_t* planes[4] = {image.bits(), nullptr, nullptr, nullptr};
  // QImage pads each row to a multiple of 4 bytes, so a row 511 pixels wide takes 1,536 bytes and
  // not 1,533; the scaler must be told.
  int strides[4] = {static_cast<int>(image.bytesPerLine()), 0, 0, 0};
  if (sws_scale(scaler.get(), frame.data, frame.linesize, 0, frame.height, planes, strides) != height) {
    return std::nullopt;
  }
  QByteArray png;
  QBuffer buffer(&png);
  if (!buffer.open(QIODevice::WriteOnly) || !image.save(&buffer, "PNG")) return std::nullopt;
  return png;
}

// The first decoded frame of the stream, within kMaxPackets packets.
std::unique_ptr<AVFrame, FrameFreer> firstFrame(AVFormatContext& input, int streamIndex, AVCodecContext& decoder) {
  std::unique_ptr<AVPacket, PacketFreer> packet(av_packet_alloc());
  std::unique_ptr<AVFrame, FrameFreer> frame(av_frame_alloc());
  if (!packet || !frame) throw std::bad_alloc();
  bool flushed = false;
  for (int read = 0; read < kMaxPackets && !flushed; ++read) {
    if (av_read_frame(&input, packet.get()) < 0) {
      avcodec_send_packet(&decoder, nullptr);  // drain what the decoder holds
      flushed = true;
    } else {
      // Read before av_packet_unref, which resets the packet's fields.
      const bool ours = packet->stream_index == streamIndex;
      if (ours) avcodec_send_packet(&decoder, packet.get());
      av_packet_unref(packet.get());
      if (!ours) continue;
    }
    // Any other answer, such as a need for more input, leads to the next packet; after the drain
    // it ends the search.
    if (avcodec_receive_frame(&decoder, frame.get()) == 0) return frame;
  }
  return nullptr;
}

}  // namespace

std::optional<VideoInfo> probeVideoFile(const QString& path) {
  auto input = openInput(path);
  const AVCodec* codec = nullptr;
  const int index = av_find_best_stream(input.get(), AVMEDIA_TYPE_VIDEO, -1, -1, &codec, 0);
  // Negative without a video stream, and also when FFmpeg has no decoder for one.
  if (index < 0) return std::nullopt;
  const AVStream& stream = *input->streams[index];
  VideoInfo info;
  info.durationMs = durationOf(*input, stream);
  info.width = stream.codecpar->width;
  info.height = stream.codecpar->height;
  // Such sizes are still reported, but no decoder is opened for them, so frame stays empty.
  if (info.width <= 0 || info.height <= 0 || info.width > kMaxSide || info.height > kMaxSide || !codec) return info;

  std::unique_ptr<AVCodecContext, CodecFreer> decoder(avcodec_alloc_context3(codec));
  if (!decoder || avcodec_parameters_to_context(decoder.get(), stream.codecpar) < 0 ||
      avcodec_open2(decoder.get(), codec, nullptr) < 0) {
    return info;
  }
  if (auto frame = firstFrame(*input, index, *decoder)) info.frame = pngOf(*frame);
  return info;
}

// The level holds for the whole process, not for this object alone.
FfmpegVideoProber::FfmpegVideoProber() { av_log_set_level(AV_LOG_QUIET); }

QCoro::Task<std::optional<VideoInfo>> FfmpegVideoProber::probe(QString path) {
  using Outcome = std::shared_ptr<std::pair<std::optional<VideoInfo>, std::exception_ptr>>;
  OneShot<Outcome> done;
  QThreadPool::globalInstance()->start([path, done]() mutable {
    auto outcome = std::make_shared<std::pair<std::optional<VideoInfo>, std::exception_ptr>>();
    try {
      outcome->first = probeVideoFile(path);
    } catch (...) {
      // An exception must not leave the pool's task, so it travels with the outcome and is
      // rethrown after the co_await.
      outcome->second = std::current_exception();
    }
    // The answer is handed over on the main thread, where the prober waits.
    QMetaObject::invokeMethod(
        QCoreApplication::instance(), [done, outcome]() mutable { done.set(outcome); }, Qt::QueuedConnection);
  });
  const Outcome outcome = co_await done;
  if (outcome->second) std::rethrow_exception(outcome->second);
  co_return outcome->first;
}

}  // namespace velaro::app
