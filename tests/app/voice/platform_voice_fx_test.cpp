/*
 * Runs PlatformVoiceFx against a recorded host channel whose answer each test chooses, with a
 * temporary folder for its files. encode() asks the host first, resamples when that fails and
 * keeps the input when the resampler fails too. Each test follows one of these ways and then looks
 * for files left in the folder.
 */
#include "voice/platform_voice_fx.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QtEndian>

#include "host_channels/host_channels.h"
#include "runtime/virtual_clock.h"
#include "support/log_capture.h"
#include "support/pcm_wav.h"
#include "support/qt_await.h"
#include "support/recording_channels.h"

// The changed voice leaves as M4A when the host encodes it, else as a 16 kHz
// WAV from the core's resampler, else as it came; no temporary file stays.
namespace velaro::app::voice {
namespace VELARO_FILE_SCOPE {

using velaro::testing::await;
using velaro::testing::ChannelCall;
using velaro::testing::LogCapture;
using velaro::testing::RecordingChannels;

// A mono 16-bit PCM WAV of the given length.
QByteArray wav(int rate, int ms) {
  // The length becomes a count of samples: 48'000 * 1'500 / 1000 = 72'000.
  return velaro::testing::pcm16Wav(static_cast<quint32>(rate), 1,
                                   velaro::testing::squareWave(rate * ms / 1000));
}

// In a plain PCM WAV header the sample rate is the little-endian 32-bit number at byte 24, so the
// file must have at least 28 bytes.
quint32 sampleRateOf(const QByteArray& file) { return qFromLittleEndian<quint32>(file.constData() + 24); }

class PlatformVoiceFxTest : public ::testing::Test {
 protected:
  QStringList leftFiles() const { return QDir(folder.path()).entryList(QDir::Files); }

  QTemporaryDir folder;
  VirtualClock clock;
  RecordingChannels host;
  // Declared last, because it takes the host and the clock by reference and its lambda reads
  // folder.
  PlatformVoiceFx fx{host, clock, [this]() -> QCoro::Task<QString> { co_return folder.path(); }};
};

TEST_F(PlatformVoiceFxTest, WithoutTheHostsEncoderTheVoiceGoesAsA16kHzWav) {
  host.answer = [](const ChannelCall& call) -> QVariant {
    throw MissingChannelImplementation(call.channel, call.method);
  };
  const QByteArray changed = wav(48'000, 1'500);
  LogCapture log;
  const ChangedVoice sent = await(fx.encode(changed, QStringLiteral("voice_20250131_235959")));
  EXPECT_EQ(sent.name, "voice_20250131_235959.wav");
  EXPECT_EQ(sent.mime, "audio/wav");
  EXPECT_EQ(sampleRateOf(sent.bytes), 16'000u);
  // Without the 44 bytes of header, 72'000 samples of two bytes are 144'000 bytes, so about 48'000
  // are expected at a third of the rate. The margin of 64 bytes is 32 samples.
  EXPECT_NEAR(static_cast<double>(sent.bytes.size() - 44), static_cast<double>(changed.size() - 44) / 3.0,
              64.0);
  EXPECT_TRUE(leftFiles().isEmpty());
  EXPECT_TRUE(log.lines().join('\n').contains("voice encode failed, sending wav: "))
      << log.lines().join('\n').toStdString();
  ASSERT_EQ(host.calls.size(), 1u);
  EXPECT_EQ(host.calls[0].channel, "sorvani/media");
  EXPECT_EQ(host.calls[0].method, "wavToM4a");
}

TEST_F(PlatformVoiceFxTest, TheHostsM4aIsSentWhenItWroteOne) {
  host.answer = [](const ChannelCall& call) -> QVariant {
    const QString input = call.arguments.value("input").toString();
    // The input can only be examined during the call, as it is gone afterwards. Qt also reports
    // the current user's rights as the User flags, so these are masked out and only the owner's
    // may remain.
    EXPECT_EQ(QFileInfo(input).permissions() & ~(QFile::ReadUser | QFile::WriteUser),
              QFile::ReadOwner | QFile::WriteOwner);
    QFile out(call.arguments.value("output").toString());
    EXPECT_TRUE(out.open(QIODevice::WriteOnly));
    out.write("M4A!");
    return {};
  };
  const ChangedVoice sent = await(fx.encode(wav(48'000, 200), QStringLiteral("voice_1")));
  EXPECT_EQ(sent, (ChangedVoice{"M4A!", "voice_1.m4a", "audio/mp4"}));
  EXPECT_TRUE(leftFiles().isEmpty());
}

TEST_F(PlatformVoiceFxTest, AnEncoderThatWritesNothingOrAResamplerThatRefusesFallsBack) {
  // No output file: the read fails and is logged.
  LogCapture log;
  EXPECT_EQ(await(fx.encode(wav(48'000, 200), QStringLiteral("voice_1"))).mime, "audio/wav");
  EXPECT_TRUE(log.lines().join('\n').contains("voice encode failed, sending wav: "));

  const QByteArray notWav("this is not a wav file");
  // Both steps fail for this input, so the bytes come back unchanged, still named and typed as
  // WAV.
  const ChangedVoice sent = await(fx.encode(notWav, QStringLiteral("voice_2")));
  EXPECT_EQ(sent, (ChangedVoice{notWav, "voice_2.wav", "audio/wav"}));
  EXPECT_TRUE(log.lines().join('\n').contains("voice downsample failed: "));
  EXPECT_TRUE(leftFiles().isEmpty());
}

}  // namespace
}  // namespace velaro::app::voice
