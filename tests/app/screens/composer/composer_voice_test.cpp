/*
 * Drives a ComposerModel through starting, ending, refusing and abandoning recordings, then
 * through the press, move and release gestures that control the same recordings. The fixture
 * replaces the file sender, recorder, clock and playback stop with scripted ones, so a test
 * advances the clock and then reads files_, the snacks and the temporary folder. Direct calls on
 * the composer are awaited. Gestures are not, so those tests pump the event loop with settle() or
 * until() before they check a result that arrives later.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>

#include "app/screens/scripted_ui_host.h"
#include "app/voice/scripted_recorder.h"
#include "chat_actions/chat_actions.h"
#include "chat_fixture.h"
#include "screens/composer/composer_model.h"
#include "scripted_sheets.h"

// Voice messages recorded in the composer, in virtual time, over a real state.
namespace velaro::app::testing {
namespace VELARO_FILE_SCOPE {

using voice::ScriptedRecorder;
using voice::VoiceRecording;

// Text measure with a fixed result: ten per UTF-16 unit, whatever the other two arguments say, so
// "abc" is 30.
double tenEach(const QString& text, double, bool) { return 10.0 * text.size(); }

// One call of the file sender. The fixture fills it by position, so the field order must match the
// braces in the constructor.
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
    // Every clip is noted before the answer is given, so files_ also grows when fileError_ makes
    // the send fail. The lambda is a coroutine and reads its capture through the closure, which
    // must therefore outlive the running task.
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
  // inCall is static and outlives the fixture. A test may leave a lambda in it that refers to its
  // own locals, so it is replaced here before the next test can call it.
  ~ComposerVoiceTest() override { VoiceRecording::inCall = [] { return false; }; }

  ComposerVoice voiceOf() {
    return {.recorder = recorder_,
            .clock = clock_,
            .stopPlayback = [this]() -> QCoro::Task<void> {
              ++playbackStops_;
              if (playbackStopMs_ > 0) co_await clock_.sleep(playbackStopMs_);
            },
            .folder = [this]() -> QCoro::Task<QString> { co_return folder_.path(); }};
  }
  QStringList leftFiles() const { return QDir(folder_.path()).entryList(QDir::Files); }
  // Records for so long and ends with the send button.
  void recordFor(qint64 ms) {
    await(composer_->startRecording());
    // ASSERT leaves only this helper, not the calling test, which goes on with its own checks.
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
  // Empty means the sender accepts the file; a text is the reason for a failure, shown after
  // "发送失败：".
  std::optional<QString> fileError_;
  int playbackStops_ = 0;
  qint64 playbackStopMs_ = 0;  // how long stopping the playback takes
  // Declared last and so destroyed first, while the recorder, folder and sender it works with
  // still exist.
  std::unique_ptr<ComposerModel> composer_;
};

TEST_F(ComposerVoiceTest, AClipIsSentAsVoiceWithItsDurationAndTheElapsedTimeTicks) {
  await(composer_->startRecording());
  EXPECT_EQ(playbackStops_, 1);  // the pane's playback stops first
  EXPECT_TRUE(composer_->recording());
  EXPECT_EQ(composer_->elapsedText(), "0:00");
  int refreshes = 0;
  // Connected after the start, so only the ticks are counted: 7,000 ms at one per 200 ms gives 35.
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
  // The limit ends the recording from a timer, so there is no task to await; the loop is pumped
  // until the clip arrives.
  ASSERT_TRUE(until([&] { return !files_.isEmpty(); }));
  EXPECT_FALSE(composer_->recording());
  EXPECT_EQ(files_[0].durationMs, 60'000);
  EXPECT_TRUE(files_[0].pin);
  EXPECT_FALSE(composer_->pinSend());  // pinned sending covered this clip
  // Another second shows that the limit does not fire again and send the clip twice.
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
  const Case cases[] = {
      {"too short", 999, true, {"说话时间太短"}},
      {"cancelled", 5'000, false, {}},
  };
  for (const Case& c : cases) {
    // The snacks pile up over the cases, so each one starts from an empty list.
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
  // Each row breaks one condition and leaves the others good, so the snack can be tied to a single
  // cause.
  const Case cases[] = {
      {"no microphone", false, false, false, "没有麦克风权限，请到系统设置中开启"},
      {"in a call", true, true, false, "无法录音：正在通话中"},
      {"device failure", true, false, true, "无法录音：no device"},
  };
  for (const Case& c : cases) {
    ui_.snacks.clear();
    recorder_.permitted = c.permitted;
    recorder_.failStart = c.failStart;
    VoiceRecording::inCall = [&] { return c.inCall; };
    await(composer_->startRecording());
    EXPECT_FALSE(composer_->recording()) << c.what;
    EXPECT_EQ(ui_.snackTexts(), QList<QString>{c.snack}) << c.what;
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
  // The folder is checked without pumping events: the clip must be gone once the destructor
  // returns. The later minute shows that the limit no longer sends anything.
  composer_.reset();
  EXPECT_EQ(recorder_.cancels, 1);
  EXPECT_TRUE(leftFiles().isEmpty());
  clock_.advance(60'000);
  EXPECT_TRUE(files_.isEmpty());
}

TEST_F(ComposerVoiceTest, TheChatSendsTheClipThroughItsActions) {
  RecordingCallLauncher calls;
  ChatActions actions({state(), ui_, sheets_, calls}, account_, peer_);
  std::unique_ptr<ComposerModel> composer = ComposerModel::forChat(actions, sheets_, ui_);
  // A composer made for a chat cannot record until useVoice() gives it a recorder, clock and
  // folder.
  EXPECT_FALSE(composer->canRecord());
  composer->useVoice(voiceOf());
  EXPECT_TRUE(composer->canRecord());
  await(composer->startRecording());
  clock_.advance(1'500);
  await(composer->endRecording(true));
  // A demo friend stands for the offline mode: the clip does not go out.
  EXPECT_EQ(ui_.snackTexts(), QList<QString>{"发送失败：离线模式不能发送文件"});
}

// The phone's gestures: y grows downwards, in the composer's coordinates.
class HoldToTalkTest : public ComposerVoiceTest {
 protected:
  HoldToTalk& talk() { return *composer_->holdToTalk(); }
  // Ten passes let chained steps finish, and being bounded it also suits tests that expect nothing
  // to happen.
  void settle() {
    for (int i = 0; i < 10; ++i) QCoreApplication::processEvents();
  }
};

TEST_F(HoldToTalkTest, AShortPressOnTheMicSwitchesToVoiceModeAndAHoldRecordsAndSends) {
  talk().pressDown(500);
  clock_.advance(200);
  talk().pressUp(false);
  EXPECT_TRUE(talk().voiceMode()) << "a tap on the microphone is the switch";
  EXPECT_FALSE(composer_->recording());
  EXPECT_EQ(talk().barText(), "按住说话，或点一下开始");

  talk().pressDown(500);
  clock_.advance(400);
  settle();
  ASSERT_TRUE(composer_->recording());
  EXPECT_EQ(talk().barText(), "松开发送");
  EXPECT_EQ(talk().hint(), "松开发送，上滑取消");
  talk().toggleVoiceMode();
  EXPECT_TRUE(talk().voiceMode()) << "no switch while recording";
  clock_.advance(1'600);
  talk().pressUp(true);
  EXPECT_TRUE(until([&] { return !files_.isEmpty(); }));
  // The clip counts from the moment the press becomes a hold, at 300 ms: 400 + 1,600 - 300 =
  // 1,700. The next hold gives 400 + 500 - 300 = 600 ms, which is too short.
  EXPECT_EQ(files_[0].durationMs, 1'700);
  EXPECT_TRUE(talk().voiceMode()) << "voice mode stays after a clip";
  EXPECT_FALSE(talk().active());

  talk().pressDown(500);
  clock_.advance(400);
  settle();
  clock_.advance(500);
  talk().pressUp(true);
  EXPECT_TRUE(until([&] { return !ui_.snacks.isEmpty(); }));
  EXPECT_EQ(ui_.snackTexts(), QList<QString>{"说话时间太短"});
  EXPECT_EQ(files_.size(), 1);
}

// The strip and the microphone's look follow what the gestures last said.
TEST_F(HoldToTalkTest, TheLastWordAfterAClipIsThatNoRecordingRuns) {
  QList<bool> said;
  // active() is read inside the slot, so a signal sent before the state is cleared shows up as a
  // last true; a check after the clip would miss it.
  QObject::connect(&talk(), &HoldToTalk::changed, [&] { said.append(talk().active()); });
  talk().pressDown(500);
  clock_.advance(300);
  settle();
  ASSERT_TRUE(composer_->recording());
  clock_.advance(2'000);
  talk().pressUp(false);
  ASSERT_TRUE(until([&] { return !files_.isEmpty(); }));
  ASSERT_FALSE(said.isEmpty());
  EXPECT_FALSE(said.last());
}

TEST_F(HoldToTalkTest, SlidingUpArmsTheCancelAndSlidingBackDisarmsIt) {
  struct Case {
    const char* what;
    QList<double> moves;
    bool sent;
  };
  // The press is at 500 and the cancel arms above 60 px: 439 is 61 up and arms, 440 is exactly 60
  // and does not, and returning to 460 leaves 40 and disarms.
  const Case cases[] = {
      {"up 61 px", {470, 439}, false},
      {"up 61 px and back to 40 px", {439, 460}, true},
      {"up 60 px exactly", {440}, true},
  };
  for (const Case& c : cases) {
    files_.clear();
    talk().pressDown(500);
    clock_.advance(300);
    settle();
    ASSERT_TRUE(composer_->recording()) << c.what;
    clock_.advance(2'000);
    for (const double y : c.moves) talk().move(y);
    if (!c.sent) {
      EXPECT_EQ(talk().barText(), "松开取消") << c.what;
    }
    talk().pressUp(true);
    settle();
    EXPECT_FALSE(composer_->recording()) << c.what;
    EXPECT_EQ(files_.size(), c.sent ? 1 : 0) << c.what;
    EXPECT_TRUE(leftFiles().isEmpty()) << c.what;
  }
}

TEST_F(HoldToTalkTest, AReleaseBeforeTheMicrophoneOpenedLeavesNothing) {
  // The hold begins at 300 ms and then waits 50 ms for the playback to stop, so the release at 310
  // falls inside that wait. The next 100 ms let it run out.
  playbackStopMs_ = 50;
  talk().pressDown(500);
  clock_.advance(310);
  talk().pressUp(true);
  clock_.advance(100);
  settle();
  EXPECT_FALSE(composer_->recording());
  EXPECT_FALSE(talk().active());
  EXPECT_TRUE(files_.isEmpty());
  EXPECT_TRUE(ui_.snacks.isEmpty());
  EXPECT_TRUE(leftFiles().isEmpty());
}

TEST_F(HoldToTalkTest, TheMinutesLimitSendsAHeldClipUnlessTheCancelIsArmed) {
  for (const bool armed : {false, true}) {
    files_.clear();
    talk().pressDown(500);
    clock_.advance(300);
    settle();
    // 100 px above the press, well past the 60 that arm the cancel.
    if (armed) talk().move(400);
    clock_.advance(60'000);
    settle();
    EXPECT_FALSE(composer_->recording()) << armed;
    EXPECT_FALSE(talk().active()) << armed;
    EXPECT_EQ(talk().barText(), "按住说话，或点一下开始") << armed;
    ASSERT_EQ(files_.size(), armed ? 0 : 1) << armed;
    if (!armed) {
      EXPECT_LE(files_[0].durationMs, 60'000);
    }
    talk().pressUp(true);  // the finger lifts after the limit: nothing more
    settle();
    EXPECT_EQ(files_.size(), armed ? 0 : 1) << armed;
  }
}

TEST_F(HoldToTalkTest, ATapOnTheBarRecordsUntilTheNextTapOrTheCancelButton) {
  talk().toggleVoiceMode();
  for (const bool send : {true, false}) {
    files_.clear();
    talk().pressDown(500);
    clock_.advance(100);
    // Released after 100 ms, before a hold begins. In voice mode pressUp(true) then starts a
    // recording that runs with no finger down.
    talk().pressUp(true);
    settle();
    ASSERT_TRUE(talk().tapRecording()) << send;
    EXPECT_EQ(talk().barText(), "点一下发送");
    EXPECT_EQ(talk().hint(), "点一下发送，点 × 取消");
    clock_.advance(2'000);
    // 200 px up would arm the cancel during a hold.
    talk().move(300);
    EXPECT_FALSE(talk().cancelArmed()) << "sliding does nothing to a tap recording";
    talk().pressDown(500);  // the second tap's press is not a new hold
    // Long enough for a new press to become a hold, yet the running recording must carry on until
    // the release or discard().
    clock_.advance(1'000);
    if (send) {
      talk().pressUp(true);
    } else {
      talk().discard();
    }
    settle();
    EXPECT_FALSE(talk().tapRecording()) << send;
    EXPECT_EQ(files_.size(), send ? 1 : 0) << send;
  }
}

}  // namespace
}  // namespace velaro::app::testing
