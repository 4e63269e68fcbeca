/*
 * Checks when a recording becomes a sent file and when it leaves nothing behind. The fixture joins
 * a composer to a scripted recorder, a UI host that notes its snacks, a temporary folder and a
 * send function that stores its arguments in files_. A test starts a recording, advances the clock
 * to give the clip its length, and ends it by sending, cancelling, reaching the time limit or
 * destroying the composer. It then looks at files_, the snacks, the folder or the pending timers.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QTemporaryDir>

#include "app/desktop/scripted_ui_host.h"
#include "app/voice/scripted_recorder.h"
#include "chat_actions/chat_actions.h"
#include "chat_fixture.h"
#include "desktop/composer/composer_model.h"
#include "scripted_sheets.h"

// Voice messages recorded in the composer, in virtual time, over a real state.
namespace velaro::app::testing {
namespace VELARO_FILE_SCOPE {

using voice::ScriptedRecorder;
using voice::VoiceRecording;

// Measures text without a font: ten units for each UTF-16 unit, so three letters are 30 wide.
double tenEach(const QString& text, double, bool) { return 10.0 * text.size(); }

// Filled by position from the send function's arguments, so the fields must keep that order.
struct SentFile {
  QByteArray bytes;
  QString name;
  QString mime;
  qint64 durationMs;
  bool pin;
};

class ComposerVoiceTest : public DemoChatTest {
 protected:
  ComposerVoiceTest() {
    // fileError_ is read when a send runs, so a test can set it after the composer is built. While
    // it is empty the send counts as a success.
    sends_.file = [this](QByteArray bytes, QString name, QString mime, qint64 durationMs,
                         bool pin) -> QCoro::Task<std::optional<QString>> {
      files_.append({bytes, name, mime, durationMs, pin});
      co_return fileError_;
    };
    ComposerLooks looks;
    looks.canPinSend = [] { return true; };
    composer_ = std::make_unique<ComposerModel>(sends_, looks, sheets_, ui_, tenEach);
    composer_->useVoice(voiceOf());
  }
  // The inCall hook is static and outlives the fixture. One test points it at a loop variable, so
  // it is replaced here before another test can call it.
  ~ComposerVoiceTest() override { VoiceRecording::inCall = [] { return false; }; }

  // Each call gives a new bundle over the same recorder, clock and folder, so a test can equip a
  // second composer with it.
  ComposerVoice voiceOf() {
    return {.recorder = recorder_,
            .clock = clock_,
            .stopPlayback = [this]() -> QCoro::Task<void> {
              ++playbackStops_;
              co_return;
            },
            .folder = [this]() -> QCoro::Task<QString> { co_return folder_.path(); }};
  }
  QStringList leftFiles() const { return QDir(folder_.path()).entryList(QDir::Files); }
  // Records for so long and ends with the send button.
  void recordFor(qint64 ms) {
    await(composer_->startRecording());
    // A failed assertion leaves only this helper, and the calling test goes on.
    ASSERT_TRUE(composer_->recording());
    clock_.advance(ms);
    await(composer_->endRecording(true));
  }

  QTemporaryDir folder_;
  ScriptedRecorder recorder_;
  ScriptedUiHost ui_;
  ScriptedSheets sheets_;
  ComposerSends sends_;
  QList<SentFile> files_;
  std::optional<QString> fileError_;
  int playbackStops_ = 0;
  // Declared last so that it is destroyed first, while the recorder, the sheets and the UI it
  // works with still exist.
  std::unique_ptr<ComposerModel> composer_;
};

TEST_F(ComposerVoiceTest, AClipIsSentAsVoiceWithItsDurationAndTheElapsedTimeTicks) {
  await(composer_->startRecording());
  EXPECT_EQ(playbackStops_, 1);  // the pane's playback stops first
  EXPECT_TRUE(composer_->recording());
  EXPECT_EQ(composer_->elapsedText(), "0:00");
  int refreshes = 0;
  // Connected after the start, so only refreshes during the clip count: 7,000 ms at one every 200
  // ms makes 35.
  QObject::connect(composer_.get(), &ComposerModel::changed, [&] { ++refreshes; });
  clock_.advance(7'000);
  EXPECT_EQ(refreshes, 35);  // five times a second
  EXPECT_EQ(composer_->elapsedText(), "0:07");
  await(composer_->endRecording(true));
  EXPECT_FALSE(composer_->recording());
  ASSERT_EQ(files_.size(), 1);
  EXPECT_EQ(files_[0].bytes, recorder_.audio);
  EXPECT_TRUE(files_[0].name.startsWith("voice_"));
  EXPECT_TRUE(files_[0].name.endsWith(".m4a"));
  EXPECT_EQ(files_[0].mime, "audio/mp4");
  EXPECT_EQ(files_[0].durationMs, 7'000);
  EXPECT_FALSE(files_[0].pin);
  EXPECT_TRUE(leftFiles().isEmpty());
  EXPECT_TRUE(ui_.snacks.isEmpty());
  EXPECT_EQ(clock_.pendingTimers(), 0);
}

TEST_F(ComposerVoiceTest, AMinuteEndsTheRecordingAndSendsIt) {
  composer_->togglePinSend();
  await(composer_->startRecording());
  clock_.advance(60'000);
  // The limit starts this send by itself and the test holds no task to await, so it waits for the
  // file to appear.
  ASSERT_TRUE(until([&] { return !files_.isEmpty(); }));
  EXPECT_FALSE(composer_->recording());
  EXPECT_EQ(files_[0].durationMs, 60'000);
  EXPECT_TRUE(files_[0].pin);
  EXPECT_FALSE(composer_->pinSend());  // pinned sending covered this clip
  // Another second shows that the limit does not send the clip twice.
  clock_.advance(1'000);
  EXPECT_EQ(files_.size(), 1);
}

TEST_F(ComposerVoiceTest, EndingsThatSendNothing) {
  struct Case {
    const char* what;
    qint64 recordedMs;
    bool send;
    QList<QString> snacks;
  };
  // 999 ms is refused with a snack even though sending was asked for, while a cancelled clip of
  // any good length ends silently.
  const Case cases[] = {
      {"too short", 999, true, {"说话时间太短"}},
      {"cancelled", 5'000, false, {}},
  };
  for (const Case& c : cases) {
    ui_.snacks.clear();
    await(composer_->startRecording());
    clock_.advance(c.recordedMs);
    await(composer_->endRecording(c.send));
    EXPECT_FALSE(composer_->recording()) << c.what;
    EXPECT_TRUE(files_.isEmpty()) << c.what;
    EXPECT_EQ(ui_.snackTexts(), c.snacks) << c.what;
    EXPECT_TRUE(leftFiles().isEmpty()) << c.what;
  }
}

TEST_F(ComposerVoiceTest, RefusalsKeepTheComposerIdle) {
  struct Case {
    const char* what;
    bool permitted;
    bool inCall;
    bool failStart;
    QString snack;
  };
  const Case cases[] = {
      {"no microphone", false, false, false, "没有麦克风权限，请到系统设置中开启"},
      {"in a call", true, true, false, "无法录音：正在通话中"},
      {"device failure", true, false, true, "无法录音：no device"},
  };
  // Each pass sets all three conditions again, so that one refusal cannot cause the next.
  for (const Case& c : cases) {
    ui_.snacks.clear();
    recorder_.permitted = c.permitted;
    recorder_.failStart = c.failStart;
    VoiceRecording::inCall = [&] { return c.inCall; };
    await(composer_->startRecording());
    EXPECT_FALSE(composer_->recording()) << c.what;
    EXPECT_EQ(ui_.snackTexts(), QList<QString>{c.snack}) << c.what;
    // A refused start must not leave a ticking or limit timer behind.
    EXPECT_EQ(clock_.pendingTimers(), 0) << c.what;
  }
}

TEST_F(ComposerVoiceTest, AFailedSendShowsWhy) {
  fileError_ = QStringLiteral("离线模式不能发送文件");
  recordFor(2'000);
  EXPECT_EQ(ui_.snackTexts(), QList<QString>{"发送失败：离线模式不能发送文件"});
}

TEST_F(ComposerVoiceTest, GoingAwayWhileRecordingDiscardsTheClip) {
  await(composer_->startRecording());
  clock_.advance(3'000);
  composer_.reset();
  EXPECT_EQ(recorder_.cancels, 1);
  EXPECT_TRUE(leftFiles().isEmpty());
  // Runs past the one-minute limit to show that no timer of the destroyed composer still sends.
  clock_.advance(60'000);
  EXPECT_TRUE(files_.isEmpty());
}

TEST_F(ComposerVoiceTest, TheChatSendsTheClipThroughItsActions) {
  // The launcher and the actions are declared before the composer so that they outlive it.
  RecordingCallLauncher calls;
  ChatActions actions({state(), ui_, sheets_, calls}, account_, peer_);
  std::unique_ptr<ComposerModel> composer = ComposerModel::forChat(actions, sheets_, ui_);
  EXPECT_FALSE(composer->canRecord());
  composer->useVoice(voiceOf());
  EXPECT_TRUE(composer->canRecord());
  await(composer->startRecording());
  // Long enough to pass the length check, so the snack below comes from the send itself.
  clock_.advance(1'500);
  await(composer->endRecording(true));
  // A demo friend stands for the offline mode: the clip does not go out.
  EXPECT_EQ(ui_.snackTexts(), QList<QString>{"发送失败：离线模式不能发送文件"});
}

}  // namespace
}  // namespace velaro::app::testing
