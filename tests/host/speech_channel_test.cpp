/*
 * Follows a voice clip through the stages of transcription: reading or decoding the file, mixing
 * it down to mono, choosing a recogniser for the locale, and answering over the channel. Small
 * clips are built byte by byte, so their expected samples are known exactly. The channel is tested
 * with a stub recogniser for its answers and errors, and with PocketSphinx on a spoken clip for
 * the real result.
 */
#include "channels/speech_channel.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtEndian>

#include "channels/transcribe_job.h"
#include "platform/pocketsphinx_recognizer.h"
#include "platform/speech_audio.h"
#include "platform/wav_reader.h"
#include "spoken_clip.h"
#include "support/qt_await.h"

namespace velaro::host {
namespace VELARO_FILE_SCOPE {

using velaro::testing::await;

// Packs samples as little-endian 16-bit values whatever the machine's own byte order, as WAV data
// needs them.
QByteArray pcm(std::initializer_list<qint16> samples) {
  QByteArray bytes;
  for (qint16 sample : samples) {
    char le[2];
    qToLittleEndian(sample, le);
    bytes.append(le, 2);
  }
  return bytes;
}

// Builds a 44-byte header followed by the data. The RIFF size is left as dashes, so the readers
// must cope without it. The rate is fixed at 16000; two channels of 16 bits give 64000 bytes a
// second and 4 bytes a frame.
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
    // Only locales starting with "zh" are refused; any other, such as "fr", gets the English
    // recogniser.
    if (locale.startsWith(QLatin1String("zh"))) return std::nullopt;
    return QStringLiteral("en-US");
  }
  QString recognize(const QString& recognizer, const PcmBuffer& mono) const override {
    // Mono samples take two bytes each, so the count shows whether the channel mixed the clip down
    // first.
    return recognizer + QStringLiteral(" heard %1 samples").arg(mono.samples.size() / 2);
  }
};

class SpeechFiles : public ::testing::Test {
 protected:
  QString write(const QString& name, const QByteArray& bytes) {
    const QString path = QDir(folder.path()).filePath(name);
    QFile file(path);
    // EXPECT rather than ASSERT, which cannot be used in a function that returns a value. The file
    // is closed on return, so its bytes are on disk before a reader opens it.
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    return path;
  }
  // Turns the thrown error into its text. A call that succeeds gives a text no expected error
  // equals, so the comparison fails readably.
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
  // 100 and -101 sum to -1, which halves to 0 and not -1. Two samples of 30000 sum to 60000,
  // beyond 16 bits, so the sum needs a wider type. -7 and 6 again give 0, and the last 5 has no
  // partner.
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
  // Refused in turn: 8-bit samples, a clip without data, a file that is no WAV, and a missing
  // file.
  EXPECT_FALSE(readPcm16Wav(write("b.wav", wav(1, 8, "\x01\x02"))));
  EXPECT_FALSE(readPcm16Wav(write("c.wav", wav(1, 16, {}))));
  EXPECT_FALSE(readPcm16Wav(write("d.wav", "not a wave")));
  EXPECT_FALSE(readPcm16Wav(QDir(folder.path()).filePath("absent.wav")));
}

TEST_F(SpeechFiles, ClipsOfAnyFormatAreDecodedTo16kHzWithTheirChannels) {
  // Ten stereo frames at 8 kHz: twice as many frames at 16 kHz.
  QByteArray frames;
  for (int i = 0; i < 10; ++i) frames += pcm({1000, -1000});
  QByteArray slow = wav(2, 16, frames);
  // Offsets 24 and 28 hold the sample rate and the bytes per second. Both are changed to keep the
  // header consistent: 8000 frames of 4 bytes each.
  qToLittleEndian<quint32>(8000, slow.data() + 24);
  qToLittleEndian<quint32>(8000 * 4, slow.data() + 28);
  const auto decoded = decodeSpeechAudio(write("slow.wav", slow));
  ASSERT_TRUE(decoded);
  EXPECT_EQ(decoded->sampleRate, kSpeechSampleRate);
  EXPECT_EQ(decoded->channels, 2U);
  // A stereo frame is 4 bytes, so this counts frames. The margin of two leaves room for resampling
  // at the edges.
  EXPECT_NEAR(decoded->samples.size() / 4, 20, 2);
  for (const QString& bad : {write("e.m4a", "????"), write("empty.wav", wav(1, 16, {})),
                             QDir(folder.path()).filePath("absent.m4a")}) {
    EXPECT_FALSE(decodeSpeechAudio(bad)) << bad.toStdString();
  }
}

TEST_F(SpeechFiles, WithoutAModelSupportedIsFalseAndTranscribeFailsWithLanguage) {
  // The recogniser is pointed at an empty folder, so it finds no model.
  PocketSphinxRecognizer none(folder.path());
  SpeechChannel channel(none);
  EXPECT_EQ(await(channel.invokeMethod("supported", {})), QVariant(false));
  // The clip itself is valid, so the error can only come from the language.
  const QString voice = write("v.wav", wav(1, 16, pcm({0, 0})));
  EXPECT_EQ(transcribeError(channel, QVariantMap{{"path", voice}, {"locale", "en-US"}}), "language");
}

TEST_F(SpeechFiles, AnEnglishClipIsRecognisedAndOtherLanguagesAreRefused) {
  const QString clip = velaro::testing::spokenClip(folder.path());
  // Built without a folder, so it needs an English model installed on the machine, as the clip
  // needs espeak-ng.
  PocketSphinxRecognizer system;
  SpeechChannel channel(system);
  EXPECT_EQ(await(channel.invokeMethod("supported", {})), QVariant(true));
  for (const char* english : {"en-US", "en"}) {
    const QString text =
        await(channel.invokeMethod("transcribe", QVariantMap{{"path", clip}, {"locale", english}}))
            .toString();
    EXPECT_EQ(text, velaro::testing::kSpokenWords) << english;
  }
  for (const char* other : {"zh-CN", "zh-TW", "fr"}) {
    EXPECT_EQ(transcribeError(channel, QVariantMap{{"path", clip}, {"locale", other}}), "language") << other;
  }
}

TEST_F(SpeechFiles, TranscribeAnswersItsErrorsAndText) {
  EnglishRecognizer english;
  SpeechChannel channel(english);
  const QString stereo = write("s.wav", wav(2, 16, pcm({100, -101, 5, 5})));
  EXPECT_EQ(transcribeError(channel, QVariantMap{{"locale", "zh-CN"}}), "failed: bad_args");
  // A path that is not a string is refused like a missing one.
  EXPECT_EQ(transcribeError(channel, QVariantMap{{"path", 7}}), "failed: bad_args");
  EXPECT_EQ(transcribeError(channel, QVariantMap{{"path", write("x.m4a", "????")}}), "failed");
  EXPECT_EQ(transcribeError(channel, QVariantMap{{"path", stereo}, {"locale", "zh-CN"}}), "language");
  // Two stereo frames hold four samples; hearing 2 proves they were mixed to mono before
  // recognition.
  EXPECT_EQ(await(channel.invokeMethod("transcribe", QVariantMap{{"path", stereo}, {"locale", "fr"}})),
            QVariant(QStringLiteral("en-US heard 2 samples")));
  EXPECT_THROW(await(channel.invokeMethod("translate", {})), app::MissingChannelImplementation);
}

}  // namespace
}  // namespace velaro::host
