#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtEndian>

#include "channels/speech_channel.h"
#include "channels/transcribe_job.h"
#include "platform/wav_reader.h"
#include "support/qt_await.h"

namespace velaro::host {
namespace VELARO_FILE_SCOPE {

using velaro::testing::await;

QByteArray pcm(std::initializer_list<qint16> samples) {
  QByteArray bytes;
  for (qint16 sample : samples) {
    char le[2];
    qToLittleEndian(sample, le);
    bytes.append(le, 2);
  }
  return bytes;
}

QByteArray wav(quint16 channels, quint16 bits, const QByteArray& data) {
  QByteArray bytes("RIFF----WAVEfmt ");
  auto put32 = [&](quint32 v) { char le[4]; qToLittleEndian(v, le); bytes.append(le, 4); };
  auto put16 = [&](quint16 v) { char le[2]; qToLittleEndian(v, le); bytes.append(le, 2); };
  put32(16);
  put16(1);
  put16(channels);
  put32(16000);
  put32(16000 * channels * bits / 8);
  put16(static_cast<quint16>(channels * bits / 8));
  put16(bits);
  bytes.append("data");
  put32(static_cast<quint32>(data.size()));
  return bytes + data;
}

// A recogniser that knows English only and repeats the sample count.
class EnglishRecognizer final : public SpeechRecognizer {
 public:
  bool anyInstalled() const override { return true; }
  std::optional<QString> find(const QString& locale) const override {
    if (locale.startsWith(QLatin1String("zh"))) return std::nullopt;
    return QStringLiteral("en-US");
  }
  QString recognize(const QString& recognizer, const PcmBuffer& mono) const override {
    return recognizer + QStringLiteral(" heard %1 samples").arg(mono.samples.size() / 2);
  }
};

class SpeechFiles : public ::testing::Test {
 protected:
  QString write(const QString& name, const QByteArray& bytes) {
    const QString path = QDir(folder.path()).filePath(name);
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    return path;
  }
  QString transcribeError(SpeechChannel& channel, const QVariant& argument) {
    try {
      await(channel.invokeMethod("transcribe", argument));
    } catch (const app::HostPlatformError& error) {
      return QString::fromStdString(error.what());
    }
    return QStringLiteral("(no error)");
  }
  QTemporaryDir folder;
};

TEST(MixDown, FramesAverageTowardZeroAndPartialFramesAreDropped) {
  PcmBuffer stereo{pcm({100, -101, 30000, 30000, -7, 6, 5}), 16000, 2};
  mixDownToMono(stereo);
  EXPECT_EQ(stereo.channels, 1U);
  EXPECT_EQ(stereo.samples, pcm({0, 30000, 0}));
}

TEST_F(SpeechFiles, WavReaderTakesOnly16BitPcm) {
  const auto read = readPcm16Wav(write("a.wav", wav(2, 16, pcm({1, 2, 3, 4}))));
  ASSERT_TRUE(read);
  EXPECT_EQ(read->channels, 2U);
  EXPECT_EQ(read->sampleRate, 16000U);
  EXPECT_EQ(read->samples, pcm({1, 2, 3, 4}));
  EXPECT_FALSE(readPcm16Wav(write("b.wav", wav(1, 8, "\x01\x02"))));
  EXPECT_FALSE(readPcm16Wav(write("c.wav", wav(1, 16, {}))));
  EXPECT_FALSE(readPcm16Wav(write("d.wav", "not a wave")));
  EXPECT_FALSE(readPcm16Wav(QDir(folder.path()).filePath("absent.wav")));
}

TEST_F(SpeechFiles, WithoutRecognisersSupportedIsFalseAndTranscribeFailsWithLanguage) {
  NoSpeechRecognizer none;
  SpeechChannel channel(none);
  EXPECT_EQ(await(channel.invokeMethod("supported", {})), QVariant(false));
  const QString voice = write("v.wav", wav(1, 16, pcm({0, 0})));
  EXPECT_EQ(transcribeError(channel, QVariantMap{{"path", voice}, {"locale", "fr"}}), "language");
}

TEST_F(SpeechFiles, TranscribeAnswersItsErrorsAndText) {
  EnglishRecognizer english;
  SpeechChannel channel(english);
  const QString stereo = write("s.wav", wav(2, 16, pcm({100, -101, 5, 5})));
  EXPECT_EQ(transcribeError(channel, QVariantMap{{"locale", "zh-CN"}}), "failed: bad_args");
  EXPECT_EQ(transcribeError(channel, QVariantMap{{"path", 7}}), "failed: bad_args");
  EXPECT_EQ(transcribeError(channel, QVariantMap{{"path", write("x.m4a", "????")}}), "failed");
  EXPECT_EQ(transcribeError(channel, QVariantMap{{"path", stereo}, {"locale", "zh-CN"}}), "language");
  EXPECT_EQ(await(channel.invokeMethod("transcribe", QVariantMap{{"path", stereo}, {"locale", "fr"}})),
            QVariant(QStringLiteral("en-US heard 2 samples")));
  EXPECT_THROW(await(channel.invokeMethod("translate", {})), app::MissingChannelImplementation);
}

}  // namespace
}  // namespace velaro::host
