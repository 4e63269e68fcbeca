/*
 * Drives the media channel through its method-call interface against real files in a temporary
 * folder. The fixture builds path arguments, writes inputs and turns a failed call into its
 * message, so success and failure can both be compared as values. Converted output is opened again
 * with libavformat rather than judged by the call's own result. Each test gets a fresh fixture,
 * hence its own empty folder and channel.
 */
#include "channels/media_channel.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include "support/pcm_wav.h"
#include "support/qt_await.h"

extern "C" {
#include <libavformat/avformat.h>
}

// "wavToM4a": a voice clip comes out as an M4A that FFmpeg reads back as AAC
// of the same length; bad calls fail and leave no file.
namespace velaro::host {
namespace VELARO_FILE_SCOPE {

using velaro::testing::await;

struct Probe {
  AVCodecID codec = AV_CODEC_ID_NONE;
  double seconds = 0;
  int sampleRate = 0;
};

// A file that cannot be opened, or holds other than exactly one stream, yields the defaults (no
// codec, zero rate and length), which fail the caller's expectations. A failed open frees the
// context itself, so only the later path closes it.
Probe probe(const QString& path) {
  AVFormatContext* input = nullptr;
  Probe found;
  if (avformat_open_input(&input, QFile::encodeName(path).constData(), nullptr, nullptr) < 0) return found;
  if (avformat_find_stream_info(input, nullptr) >= 0 && input->nb_streams == 1) {
    found.codec = input->streams[0]->codecpar->codec_id;
    found.sampleRate = input->streams[0]->codecpar->sample_rate;
    // The container's duration counts in units of 1/AV_TIME_BASE second: 1,500,000 becomes 1.5.
    found.seconds = static_cast<double>(input->duration) / AV_TIME_BASE;
  }
  avformat_close_input(&input);
  return found;
}

class MediaChannelTest : public ::testing::Test {
 protected:
  QString file(const char* name) const { return folder.filePath(QString::fromUtf8(name)); }
  void write(const char* name, const QByteArray& bytes) const {
    QFile out(file(name));
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(bytes);
  }
  QVariant paths(const char* input, const char* output) const {
    return QVariantMap{{QStringLiteral("input"), file(input)}, {QStringLiteral("output"), file(output)}};
  }
  // A call that succeeds gives "none", so an unexpected success shows up as a mismatch instead of
  // passing unnoticed.
  QString failureOf(const QString& method, const QVariant& argument) {
    try {
      await(channel.invokeMethod(method, argument));
    } catch (const std::exception& failure) {
      return QString::fromUtf8(failure.what());
    }
    return QStringLiteral("none");
  }

  // Declared before the channel, so it is destroyed after it and the files outlive the channel.
  QTemporaryDir folder;
  MediaChannel channel;
};

TEST_F(MediaChannelTest, AVoiceClipBecomesAnM4aOfTheSameLength) {
  for (const quint32 rate : {48'000u, 16'000u}) {
    // One and a half seconds of mono samples: 72,000 at 48 kHz, 24,000 at 16 kHz. The second round
    // reuses both file names, so the conversion must also replace an existing output.
    write("in.wav",
          velaro::testing::pcm16Wav(rate, 1, velaro::testing::squareWave(static_cast<int>(rate) * 3 / 2)));
    await(channel.invokeMethod(QStringLiteral("wavToM4a"), paths("in.wav", "out.m4a")));
    QFile out(file("out.m4a"));
    ASSERT_TRUE(out.open(QIODevice::ReadOnly));
    // An MP4 file opens with a four-byte box size, then the box type.
    EXPECT_EQ(out.read(8).mid(4), "ftyp") << rate;
    out.close();
    const Probe read = probe(file("out.m4a"));
    EXPECT_EQ(read.codec, AV_CODEC_ID_AAC) << rate;
    EXPECT_EQ(read.sampleRate, static_cast<int>(rate));
    // AAC codes whole frames of 1024 samples, 64 ms at 16 kHz, so the length need not match
    // exactly.
    EXPECT_NEAR(read.seconds, 1.5, 0.1) << rate;
  }
}

TEST_F(MediaChannelTest, BadCallsFailAndLeaveNoOutput) {
  write("text.wav", "not a wav at all");
  struct Case {
    const char* name;
    QString method;
    QVariant argument;
    QString failure;
  };
  const std::vector<Case> cases = {
      {"no output path", QStringLiteral("wavToM4a"), QVariantMap{{QStringLiteral("input"), file("text.wav")}},
       QStringLiteral("failed: bad_args")},
      {"not a map", QStringLiteral("wavToM4a"), QVariant(file("text.wav")),
       QStringLiteral("failed: bad_args")},
      {"not a wav", QStringLiteral("wavToM4a"), paths("text.wav", "out.m4a"),
       QStringLiteral("failed: the input is not a 16-bit PCM WAV")},
      {"no input file", QStringLiteral("wavToM4a"), paths("missing.wav", "out.m4a"),
       QStringLiteral("failed: the input is not a 16-bit PCM WAV")},
      {"other method", QStringLiteral("mp3ToWav"), paths("text.wav", "out.m4a"),
       QStringLiteral("no implementation of mp3ToWav on the channel sorvani/media")},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(failureOf(c.method, c.argument), c.failure) << c.name;
    // The cases share one folder, so an output left by one would fail the later ones too.
    EXPECT_FALSE(QFile::exists(file("out.m4a"))) << c.name;
  }
}

TEST_F(MediaChannelTest, AnUnwritableOutputFailsWithTheReason) {
  write("in.wav", velaro::testing::pcm16Wav(16'000, 1, velaro::testing::squareWave(1'600)));
  // The input is valid, so only the missing folder can cause the failure.
  const QString failure = failureOf(QStringLiteral("wavToM4a"), paths("in.wav", "no/such/folder/out.m4a"));
  EXPECT_TRUE(failure.startsWith(QStringLiteral("failed: the output file: "))) << failure.toStdString();
}

}  // namespace
}  // namespace velaro::host
