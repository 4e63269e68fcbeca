/*
 * Encodes a small grey video with FFmpeg for tests that need a real file. Frames go to the encoder
 * one by one, and writePackets() moves the finished packets into the container after each. At the
 * end the encoder is flushed, then the trailer is written and the file closed, in that order.
 */
#include "test_video.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

#include <stdexcept>
#include <string>

namespace velaro::app::testing {
namespace {

void check(int result, const char* what) {
  if (result < 0) throw std::runtime_error(std::string("writing the test video: ") + what);
}

// Takes packets until the encoder has none ready, which may be at once, as it can hold frames
// back.
void writePackets(AVFormatContext* out, AVCodecContext* encoder, AVStream* stream, AVPacket* packet) {
  while (avcodec_receive_packet(encoder, packet) == 0) {
    // Writing the header may change the stream's time base, so times are converted: tick 5 at 1/25
    // s becomes 2560 if the stream counts in 1/12800 s.
    av_packet_rescale_ts(packet, encoder->time_base, stream->time_base);
    packet->stream_index = stream->index;
    check(av_interleaved_write_frame(out, packet), "a packet");
  }
}

}  // namespace

void writeTestVideo(const QString& path, int width, int height, int frames, int fps) {
  const QByteArray file = path.toUtf8();
  AVFormatContext* out = nullptr;
  check(avformat_alloc_output_context2(&out, nullptr, nullptr, file.constData()), "the container");
  const AVCodec* codec = avcodec_find_encoder(AV_CODEC_ID_MPEG4);
  if (!codec) throw std::runtime_error("no MPEG-4 encoder");
  AVStream* stream = avformat_new_stream(out, nullptr);
  AVCodecContext* encoder = avcodec_alloc_context3(codec);
  encoder->width = width;
  encoder->height = height;
  encoder->time_base = AVRational{1, fps};
  encoder->framerate = AVRational{fps, 1};
  encoder->pix_fmt = AV_PIX_FMT_YUV420P;
  encoder->gop_size = 10;
  // Some containers keep the codec's setup data in their own header; the encoder must know before
  // it is opened.
  if (out->oformat->flags & AVFMT_GLOBALHEADER) encoder->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
  check(avcodec_open2(encoder, codec, nullptr), "the encoder");
  check(avcodec_parameters_from_context(stream->codecpar, encoder), "the stream");
  stream->time_base = encoder->time_base;
  check(avio_open(&out->pb, file.constData(), AVIO_FLAG_WRITE), "the file");
  check(avformat_write_header(out, nullptr), "the header");

  AVFrame* frame = av_frame_alloc();
  frame->format = encoder->pix_fmt;
  frame->width = width;
  frame->height = height;
  check(av_frame_get_buffer(frame, 0), "a frame");
  AVPacket* packet = av_packet_alloc();
  for (int i = 0; i < frames; ++i) {
    // The encoder may still refer to the last frame's buffer, so it must not be overwritten in
    // place.
    check(av_frame_make_writable(frame), "a frame");
    for (int plane = 0; plane < 3; ++plane) {
      // YUV420P stores colour at half height: 120 rows of brightness go with 60 rows in each
      // colour plane. The value 128 there means no colour, hence grey.
      const int rows = plane == 0 ? height : height / 2;
      for (int y = 0; y < rows; ++y) {
        std::fill_n(frame->data[plane] + y * frame->linesize[plane], frame->linesize[plane], plane == 0 ? 180 : 128);
      }
    }
    frame->pts = i;
    check(avcodec_send_frame(encoder, frame), "a frame");
    writePackets(out, encoder, stream, packet);
  }
  // A null frame tells the encoder that no more will come, so it gives up the packets it held
  // back.
  check(avcodec_send_frame(encoder, nullptr), "the end");
  writePackets(out, encoder, stream, packet);
  check(av_write_trailer(out), "the trailer");
  avio_closep(&out->pb);
  av_packet_free(&packet);
  av_frame_free(&frame);
  avcodec_free_context(&encoder);
  avformat_free_context(out);
}

}  // namespace velaro::app::testing
