/*
 * Turns a 16-bit PCM WAV into an AAC track in an M4A file through FFmpeg. The whole input is read
 * into memory first; then one encoder object sets up codec, stream and file header in its
 * constructor, and a single encode pass feeds frames, writes the packets and finishes with the
 * trailer. Errors travel as exceptions, and the half-written output is removed on the way out.
 */
#include "platform/m4a_encoder.h"

#include <QFile>
#include <memory>
#include <stdexcept>
#include <string>

#include "platform/wav_reader.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/log.h>
}

namespace velaro::host {
namespace {

// FFmpeg reports failure as a negative number, so zero and positive results pass through.
void check(int result, const char* doing) {
  if (result >= 0) return;
  char text[AV_ERROR_MAX_STRING_SIZE] = {};
  av_strerror(result, text, sizeof text);
  throw std::runtime_error(std::string(doing) + ": " + text);
}

struct ContextFree {
  void operator()(AVCodecContext* context) const { avcodec_free_context(&context); }
};
struct FrameFree {
  void operator()(AVFrame* frame) const { av_frame_free(&frame); }
};
struct PacketFree {
  void operator()(AVPacket* packet) const { av_packet_free(&packet); }
};
// Closes the file (when opened) and frees the muxer.
struct OutputFree {
  // The file handle lives inside the muxer context, so it is closed before the context is freed.
  void operator()(AVFormatContext* out) const {
    if (out->pb) avio_closep(&out->pb);
    avformat_free_context(out);
  }
};

class Encoder {
 public:
  Encoder(const PcmBuffer& pcm, const QByteArray& path) {
    AVFormatContext* out = nullptr;
    check(avformat_alloc_output_context2(&out, nullptr, "ipod", path.constData()), "the M4A muxer");
    // Owned from here on: when a later step throws, the members already built are still destroyed.
    out_.reset(out);
    const AVCodec* codec = avcodec_find_encoder(AV_CODEC_ID_AAC);
    if (!codec) throw std::runtime_error("no AAC encoder");
    context_.reset(avcodec_alloc_context3(codec));
    context_->sample_fmt = AV_SAMPLE_FMT_FLTP;
    context_->sample_rate = static_cast<int>(pcm.sampleRate);
    av_channel_layout_default(&context_->ch_layout, static_cast<int>(pcm.channels));
    // The rate grows with the channels: mono gets 48,000 bit/s, stereo 96,000.
    context_->bit_rate = kVoiceAacBitRate * static_cast<int>(pcm.channels);
    context_->time_base = AVRational{1, context_->sample_rate};
    // Must be set before the encoder is opened: such a container keeps the codec's setup data in
    // its own header, not in the packets.
    if (out_->oformat->flags & AVFMT_GLOBALHEADER) context_->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    check(avcodec_open2(context_.get(), codec, nullptr), "the AAC encoder");
    stream_ = avformat_new_stream(out_.get(), nullptr);
    if (!stream_) throw std::runtime_error("no stream");
    check(avcodec_parameters_from_context(stream_->codecpar, context_.get()), "the stream parameters");
    stream_->time_base = context_->time_base;
    check(avio_open(&out_->pb, path.constData(), AVIO_FLAG_WRITE), "the output file");
    check(avformat_write_header(out_.get(), nullptr), "the M4A header");
    packet_.reset(av_packet_alloc());
  }

  void encode(const PcmBuffer& pcm) {
    const int channels = static_cast<int>(pcm.channels);
    const auto* samples = reinterpret_cast<const qint16*>(pcm.samples.constData());
    // Two bytes a sample: 8,000 bytes of stereo are 2,000 frames. The reader refuses zero
    // channels, so the division holds.
    const qint64 frames = pcm.samples.size() / 2 / channels;
    for (qint64 start = 0; start < frames; start += context_->frame_size) {
      // With a frame size of 1024, 2,500 frames go in as 1024, 1024 and 452; only the last may be
      // short.
      const int count = static_cast<int>(std::min<qint64>(context_->frame_size, frames - start));
      std::unique_ptr<AVFrame, FrameFree> frame(av_frame_alloc());
      frame->nb_samples = count;
      frame->format = context_->sample_fmt;
      frame->sample_rate = context_->sample_rate;
      check(av_channel_layout_copy(&frame->ch_layout, &context_->ch_layout), "the frame layout");
      check(av_frame_get_buffer(frame.get(), 0), "a frame");
      for (int channel = 0; channel < channels; ++channel) {
        auto* plane = reinterpret_cast<float*>(frame->data[channel]);
        // Splits the interleaved samples into one float plane per channel, scaling -32768 to -1.0
        // and 32767 to just under 1.0.
        for (int i = 0; i < count; ++i)
          plane[i] = static_cast<float>(samples[(start + i) * channels + channel]) / 32768.0f;
      }
      // The time base is one sample, so the frame's start index is its timestamp.
      frame->pts = start;
      check(avcodec_send_frame(context_.get(), frame.get()), "encoding");
      drain();
    }
    // A null frame tells the encoder that no more input comes; the packets it held back must be
    // drained before the trailer is written.
    check(avcodec_send_frame(context_.get(), nullptr), "the end of the encoding");
    drain();
    check(av_write_trailer(out_.get()), "the M4A trailer");
  }

 private:
  // Writes out what the encoder has ready. EAGAIN means it wants another frame first, EOF that the
  // flush is complete; neither is an error.
  void drain() {
    while (true) {
      const int received = avcodec_receive_packet(context_.get(), packet_.get());
      if (received == AVERROR(EAGAIN) || received == AVERROR_EOF) return;
      check(received, "encoding");
      // Writing the header may have changed the stream's time base, so timestamps are converted
      // from the encoder's.
      av_packet_rescale_ts(packet_.get(), context_->time_base, stream_->time_base);
      packet_->stream_index = stream_->index;
      check(av_interleaved_write_frame(out_.get(), packet_.get()), "writing");
    }
  }

  std::unique_ptr<AVFormatContext, OutputFree> out_;
  std::unique_ptr<AVCodecContext, ContextFree> context_;
  std::unique_ptr<AVPacket, PacketFree> packet_;
  AVStream* stream_ = nullptr;
};

}  // namespace

void encodeWavToM4a(const QString& input, const QString& output) {
  // The encoder's statistics are not for the user's console.
  static const bool quiet = [] {
    av_log_set_level(AV_LOG_ERROR);
    return true;
  }();
  (void)quiet;
  // Read before the try block, so an unusable input leaves a file already at the output path
  // untouched.
  const std::optional<PcmBuffer> pcm = readPcm16Wav(input);
  if (!pcm) throw std::runtime_error("the input is not a 16-bit PCM WAV");
  try {
    Encoder encoder(*pcm, QFile::encodeName(output));
    encoder.encode(*pcm);
  } catch (...) {
    // The encoder was destroyed while the exception left the try block, so the file is already
    // closed here.
    QFile::remove(output);
    throw;
  }
}

}  // namespace velaro::host
