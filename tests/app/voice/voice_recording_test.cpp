/*
 * Runs VoiceRecording from start to finish or cancel and checks the clip it returns, its clock and
 * the files it leaves. In the fixture a scripted recorder writes fixed bytes into the path it is
 * given, and virtual time sets the length of a clip without waiting. The routines for durations,
 * stamps and extensions are checked from tables. The last two tests use GstVoiceRecorder with the
 * system clock: one records a generated tone, the other expects the failure on a machine without
 * an input.
 */
#include "voice/voice_recording.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <stdexcept>

#include "runtime/virtual_clock.h"
#include "support/qt_await.h"
#include "scripted_recorder.h"
#include "services/calls/capture_devices.h"
#include "voice/gst_voice_recorder.h"
#include "voice/voice_files.h"

// Recording clips through a scripted recorder in virtual time, the small
// routines around clips, and the real recorder from a generated tone.
namespace velaro::app::voice {
namespace VELARO_FILE_SCOPE {

using velaro::testing::await;

class VoiceRecordingTest : public ::testing::Test {
 protected:
  ~VoiceRecordingTest() override {
    // inCall is static and shared by the whole process, so a test that pretends to be in a call
    // would otherwise make the next one refuse to record.
    VoiceRecording::inCall = [] { return false; };
  }

  QStringList leftFiles() const { return QDir(folder.path()).entryList(QDir::Files); }

  QTemporaryDir folder;
  VirtualClock clock;
  // Declared before the recording that uses it, so it is destroyed after it.
  ScriptedRecorder recorder;
  VoiceRecording recording{recorder, QStringLiteral("m4a"), clock,
                           [this]() -> QCoro::Task<QString> { co_return folder.path(); }};
};

TEST_F(VoiceRecordingTest, ClipLengths) {
  struct Case {
    qint64 recordedMs;
    std::optional<qint64> clipMs;
  };
  // One millisecond under a second gives no clip, exactly a second is kept, and 75 seconds are
  // reported as 60.
  for (const Case& c : std::vector<Case>{{999, std::nullopt}, {1'000, 1'000}, {75'000, 60'000}}) {
    // Taken before start because the clip is named after the moment recording began, not the
    // moment it was finished.
    const qint64 startMs = clock.nowMs();
    ASSERT_TRUE(await(recording.start()));
    EXPECT_TRUE(recording.recording());
    clock.advance(c.recordedMs);
    // The running time is not capped: in the last case it reads 75,000 although the clip will say
    // 60,000.
    EXPECT_EQ(recording.elapsedMs(), c.recordedMs);
    const std::optional<VoiceClip> clip = await(recording.finish());
    EXPECT_EQ(clip.has_value(), c.clipMs.has_value()) << c.recordedMs;
    if (clip) {
      EXPECT_EQ(clip->durationMs, *c.clipMs);
      EXPECT_EQ(clip->bytes, recorder.audio) << "the audio itself is not cut";
      EXPECT_EQ(clip->name,
                "voice_" + voiceClipStamp(QDateTime::fromMSecsSinceEpoch(startMs)) + QStringLiteral(".m4a"));
    }
    // The file must go in both outcomes, after its bytes were read and after a clip too short to
    // keep.
    EXPECT_TRUE(leftFiles().isEmpty()) << c.recordedMs;
    EXPECT_EQ(recording.elapsedMs(), 0);
  }
  // The path on disk carries a millisecond number, while the clip's name carries a date stamp. The
  // first start comes before any advance, so the number is fixed.
  EXPECT_EQ(recorder.started.first(),
            folder.path() + "/voice_" + QString::number(1'750'000'000'000) + ".m4a");
}

TEST_F(VoiceRecordingTest, AClipCountsFromTheMicrophonesFirstSound) {
  recorder.clock = &clock;
  // start itself moves the clock by 700 ms. Counting from the call would give 2,200 ms at the end;
  // counting from the first sound gives 1,500.
  recorder.openingMs = 700;
  ASSERT_TRUE(await(recording.start()));
  EXPECT_EQ(recording.elapsedMs(), 0);
  clock.advance(1'500);
  const std::optional<VoiceClip> clip = await(recording.finish());
  ASSERT_TRUE(clip);
  EXPECT_EQ(clip->durationMs, 1'500);
}

TEST_F(VoiceRecordingTest, TheFileTheRecorderNamesIsTheOneRead) {
  const QString elsewhere = folder.filePath(QStringLiteral("moved.m4a"));
  QFile moved(elsewhere);
  ASSERT_TRUE(moved.open(QIODevice::WriteOnly));
  moved.write("MOVED");
  moved.close();
  // stop now answers this path. In the other scripted tests it answers nothing, and the recording
  // reads the path it had passed to start.
  recorder.writtenElsewhere = elsewhere;
  ASSERT_TRUE(await(recording.start()));
  clock.advance(2'000);
  const std::optional<VoiceClip> clip = await(recording.finish());
  ASSERT_TRUE(clip);
  EXPECT_EQ(clip->bytes, "MOVED");
  // Deleting only the path given to start would leave this one behind.
  EXPECT_FALSE(QFile::exists(elsewhere));
}

// A missing permission is a plain false, while a failing device and a running call are exceptions.
// After none of them may the recording count as running.
TEST_F(VoiceRecordingTest, RefusalsLeaveItIdle) {
  recorder.permitted = false;
  EXPECT_FALSE(await(recording.start()));
  EXPECT_FALSE(recording.recording());

  recorder.permitted = true;
  recorder.failStart = true;
  EXPECT_THROW(await(recording.start()), std::runtime_error);
  EXPECT_FALSE(recording.recording());

  recorder.failStart = false;
  VoiceRecording::inCall = [] { return true; };
  try {
    await(recording.start());
    ADD_FAILURE() << "recording started during a call";
  } catch (const RecordingInCall& failure) {
    EXPECT_STREQ(failure.what(), "正在通话中");
  }
  // The recorder notes a path only after writing its file, so an empty list shows that none of the
  // three attempts produced audio.
  EXPECT_TRUE(recorder.started.isEmpty());
  EXPECT_FALSE(await(recording.finish()));
}

TEST_F(VoiceRecordingTest, CancelDropsTheFileEvenWhenTheRecorderFails) {
  recorder.failCancel = true;
  ASSERT_TRUE(await(recording.start()));
  await(recording.cancel());
  // The recorder counts the call before it throws, so 1 means it was asked and its error was
  // swallowed.
  EXPECT_EQ(recorder.cancels, 1);
  EXPECT_FALSE(recording.recording());
  EXPECT_TRUE(leftFiles().isEmpty());
  await(recording.cancel());
  EXPECT_EQ(recorder.cancels, 1) << "nothing to cancel while idle";
}

TEST(VoiceRoutines, DurationsAndStamps) {
  // Rounded to the nearest second, so 59,500 ms carries into the minutes as 1:00 and 65,400 ms
  // falls to 1:05. Minutes are not padded.
  const std::vector<std::pair<qint64, QString>> durations = {
      {0, "0:00"}, {7'000, "0:07"}, {59'500, "1:00"}, {65'400, "1:05"}, {720'000, "12:00"}};
  for (const auto& [ms, text] : durations) EXPECT_EQ(formatVoiceDuration(ms), text) << ms;
  EXPECT_EQ(voiceClipStamp(QDateTime(QDate(2025, 1, 31), QTime(23, 59, 59))), "20250131_235959");
  // Month, day and time are padded to two digits, but a year below 1000 is not padded to four.
  EXPECT_EQ(voiceClipStamp(QDateTime(QDate(987, 3, 4), QTime(5, 6, 7))), "9870304_050607");
}

TEST(VoiceRoutines, ExtensionsByNameThenMime) {
  struct Case {
    const char* name;
    const char* mime;
    const char* extension;
  };
  // A usable extension in the name wins and is lowered, so x.M4A stays m4a despite audio/mpeg. The
  // mime decides when the name has only a leading dot, nothing after the dot, too long an ending,
  // a character such as a hyphen in it, or no dot.
  for (const Case& c : std::vector<Case>{{"x.M4A", "audio/mpeg", "m4a"},
                                         {".mp3", "audio/x-wav", "wav"},
                                         {"a.", "audio/MP3", "mp3"},
                                         {"a.verylong", "audio/opus", "ogg"},
                                         {"a.b-c", "audio/x-flac", "flac"},
                                         {"clip", "audio/aiff", "aiff"},
                                         {"clip", "audio/aac", "aac"},
                                         {"clip", "video/mp4", "m4a"}}) {
    MediaInfo media;
    media.name = QString::fromUtf8(c.name);
    media.mime = QString::fromUtf8(c.mime);
    EXPECT_EQ(audioFileExtension(media), c.extension) << c.name << " " << c.mime;
  }
}

// The environment names the capture source for the test's length.
class NamedAudioSource {
 public:
  explicit NamedAudioSource(const char* factory) { qputenv("SORVANI_AUDIO_SOURCE", factory); }
  ~NamedAudioSource() { qunsetenv("SORVANI_AUDIO_SOURCE"); }
  // A copy would unset the variable at its own end while the first object still needs it.
  NamedAudioSource(const NamedAudioSource&) = delete;
  NamedAudioSource& operator=(const NamedAudioSource&) = delete;
};

// The real recorder from the calls' capture source, a generated tone here:
// each encoding's file is complete once stop answers, and the recorder
// records again after a clip.
TEST(GstVoiceRecorder, RecordsCompleteFilesOneClipAfterAnother) {
  const NamedAudioSource tone("audiotestsrc");
  SystemClock clock;
  QTemporaryDir folder;
  struct Case {
    bool wav;
    const char* name;
    QByteArray head;  // where the container says what it is
    qsizetype at;
  };
  // A WAV file opens with RIFF, whereas an MP4 file opens with a four-byte box size, so its ftyp
  // mark starts at byte 4.
  for (const Case& c : {Case{true, "voice_1.wav", "RIFF", 0}, Case{false, "voice_2.m4a", "ftyp", 4}}) {
    // Made outside the inner loop, so the second clip tests the same recorder after a stop.
    GstVoiceRecorder recorder(c.wav, clock);
    for (int clip = 0; clip < 2; ++clip) {
      SCOPED_TRACE(std::string(c.name) + " clip " + std::to_string(clip));
      const QString path = folder.filePath(QString::number(clip) + QLatin1String(c.name));
      await(recorder.start(path));
      const std::optional<QString> written = await(recorder.stop());
      ASSERT_EQ(written, path);
      QFile file(path);
      ASSERT_TRUE(file.open(QIODevice::ReadOnly));
      const QByteArray bytes = file.readAll();
      EXPECT_EQ(bytes.mid(c.at, 4), c.head);
      if (!c.wav) {
        // The moov box holds the index of the samples; a file that ends before it was written
        // cannot be played.
        EXPECT_TRUE(bytes.contains("moov")) << "the muxer completed the file";
      }
    }
  }
}

// No input device is no refused permission (the desktop has none to grant)
// but a microphone that cannot be opened.
TEST(GstVoiceRecorder, WithoutAnInputStartingFailsWithTheMicrophoneUnusable) {
  // With a microphone present the start would succeed, so the failure can only be seen without
  // one.
  if (calls::captureDevicePresent("Audio/Source")) GTEST_SKIP() << "this machine has an audio input";
  SystemClock clock;
  QTemporaryDir folder;
  GstVoiceRecorder recorder(false, clock);
  VoiceRecording recording(recorder, QStringLiteral("m4a"), clock,
                           [&folder]() -> QCoro::Task<QString> { co_return folder.path(); });
  try {
    await(recording.start());
    ADD_FAILURE() << "started without an input";
  } catch (const MicrophoneUnavailable& failure) {
    EXPECT_STREQ(failure.what(), "无法使用麦克风");
  }
  EXPECT_FALSE(recording.recording());
  EXPECT_TRUE(QDir(folder.path()).isEmpty());
}

}  // namespace
}  // namespace velaro::app::voice
