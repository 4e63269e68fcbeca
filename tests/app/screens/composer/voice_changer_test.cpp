/*
 * Drives the voice changer's model from recording through effect, preview and sending, then its
 * desktop dialog and the WAV length calculation. A test opens a model over the fixture's devices,
 * starts recording, advances the virtual clock and taps stop; the scripted effect turns the
 * recording into a clip, the player logs the preview's path and the encoder passes the bytes on to
 * the result. The fakes keep their switches and logs in the fixture, so a test sets them before
 * the step that reads them. Work left queued by a step has to run through settle() or await()
 * before its outcome is checked.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <QSet>
#include <QTemporaryDir>
#include <stdexcept>

#include "app/voice/scripted_recorder.h"
#include "runtime/virtual_clock.h"
#include "screens/composer/voice_changer_model.h"
#include "screens/composer/window_voice_changer.h"
#include "support/pcm_wav.h"
#include "support/qt_await.h"
#include "voice/platform_wait.h"

// The voice changer in virtual time, with a scripted recorder, player,
// encoder and voice effect.
namespace velaro::app {
namespace VELARO_FILE_SCOPE {

using Phase = VoiceChangerModel::Phase;
using velaro::testing::await;

// A changed clip per preset, of a length of its own (48 kHz mono 16-bit).
QByteArray changedWav(const QString& preset) {
  // The remainder binds before the sum, so a clip lasts 2 to 4 seconds by the length of the
  // preset's name: "monster" has 7 letters, 7 % 3 = 1, so 3 seconds; "robot" has 5, 5 % 3 = 2, so
  // 4 seconds.
  const int samples = 48'000 * (2 + static_cast<int>(preset.size()) % 3);
  return velaro::testing::pcm16Wav(48'000, 1, QByteArray(samples * 2, '\1'));
}

// The voice effect; while held, each run waits until it is let go.
class ScriptedEffect {
 public:
  explicit ScriptedEffect(Clock& clock) : clock_(clock) {}
  VoiceChangerDevices::Effect effect() {
    // The arguments move into by-value parameters of the coroutine, whose frame keeps them while a
    // run is held. The captured pointer means this object has to outlive its runs.
    return [this](QByteArray wav, QString preset) { return change(std::move(wav), std::move(preset)); };
  }
  // A run's number is its index in runs, from 0. The number goes into the set before the signal,
  // so that a waiter checking its condition on waking finds it there.
  void letGo(int run) {
    released_.insert(run);
    emit wakeup_.woke();
  }
  // Read once as a run starts: clearing it later does not free a run that already waits, which
  // still needs its letGo().
  bool hold = false;
  // Looked up after any hold, so a preset added while its run waits still makes that run fail.
  QSet<QString> failing;
  QStringList runs;
  QList<QByteArray> inputs;

 private:
  QCoro::Task<QByteArray> change(QByteArray wav, QString preset) {
    const int run = static_cast<int>(runs.size());
    runs.append(preset);
    inputs.append(wav);
    // The run number is captured by value, so two held runs can be let go in either order although
    // they share one wakeup.
    if (hold) co_await voice::waitFor(wakeup_, clock_, 3'600'000, [this, run] { return released_.contains(run); });
    if (failing.contains(preset)) throw std::runtime_error("effect broke");
    co_return changedWav(preset);
  }
  Clock& clock_;
  voice::Wakeup wakeup_;
  QSet<int> released_;
};

// Kept apart from the player, which the model owns through a unique_ptr, so a test can still read
// what happened after the player is gone.
struct PlayerLog {
  QStringList played;
  int pauses = 0;
  bool disposed = false;
  bool fail = false;
};

class ScriptedPlayer final : public voice::VoicePlayer {
 public:
  explicit ScriptedPlayer(PlayerLog& log) : log_(log) {}
  QCoro::Task<void> play(QString path) override {
    // Thrown inside a coroutine, so it reaches the caller when the task is awaited; the path is
    // then not logged as played.
    if (log_.fail) throw std::runtime_error("no sound");
    log_.played.append(path);
    co_return;
  }
  void pause() override { ++log_.pauses; }
  void resume() override {}
  void dispose() override { log_.disposed = true; }

 private:
  PlayerLog& log_;
};

class ScriptedFx final : public voice::VoiceFx {
 public:
  // The bytes pass through unchanged, so a test can compare what is sent directly with
  // changedWav(). The base name comes without an extension, which is added here.
  QCoro::Task<voice::ChangedVoice> encode(QByteArray wav, QString baseName) override {
    baseNames.append(baseName);
    co_return voice::ChangedVoice{.bytes = wav, .name = baseName + ".wav", .mime = "audio/wav"};
  }
  QStringList baseNames;
};

class VoiceChanger : public ::testing::Test {
 protected:
  VoiceChangerDevices devices() {
    return {.recorder = recorder,
            .newPlayer = [this]() -> std::unique_ptr<voice::VoicePlayer> {
              return std::make_unique<ScriptedPlayer>(player);
            },
            .fx = fx,
            .effect = effect.effect(),
            .clock = clock,
            .folder = [this]() -> QCoro::Task<QString> { co_return folder.path(); }};
  }
  // Replaces the sheet of an earlier call, which destroys that model: a reference from a previous
  // open() must not be used afterwards.
  VoiceChangerModel& open() {
    sheet = std::make_unique<VoiceChangerModel>(devices(), stopPlayback, ui, nullptr);
    return *sheet;
  }
  // Records for so long and taps stop; what follows runs as far as it can.
  void recordFor(VoiceChangerModel& model, qint64 ms) {
    await(model.start());
    // A failed ASSERT returns from this helper alone; the calling test goes on.
    ASSERT_EQ(model.phase(), Phase::recording);
    clock.advance(ms);
    model.record();
    settle();
  }
  static void settle() {
    // One pass can queue work for the next, hence several. The count is fixed, so a held effect
    // run cannot hang the test, and the virtual clock does not move here.
    for (int i = 0; i < 20; ++i) QCoreApplication::processEvents();
  }
  QStringList previews() const { return QDir(folder.path()).entryList({"fx_preview_*"}, QDir::Files); }
  QString snack() { return ui.snackController()->text(); }

  QTemporaryDir folder;
  VirtualClock clock;
  WindowUiHost ui{clock};
  voice::ScriptedRecorder recorder;
  PlayerLog player;
  ScriptedFx fx;
  ScriptedEffect effect{clock};
  int playbackStops = 0;
  std::function<QCoro::Task<void>()> stopPlayback = [this]() -> QCoro::Task<void> {
    ++playbackStops;
    co_return;
  };
  // Declared last and so destroyed first, while the recorder, player log, clock and folder that
  // the model works with still exist.
  std::unique_ptr<VoiceChangerModel> sheet;
};

TEST_F(VoiceChanger, ARecordingIsChangedPlayedAndSentWithThePresetsVoice) {
  VoiceChangerModel& model = open();
  EXPECT_EQ(model.preset(), "loli");
  EXPECT_EQ(model.statusText(), "点一下开始录音，最长 60 秒");
  model.pick("robot");  // before anything was recorded: only selected
  EXPECT_TRUE(effect.runs.isEmpty());

  await(model.start());
  EXPECT_EQ(playbackStops, 1);
  EXPECT_EQ(model.statusText(), "0:00 / 1:00  ·  再点一下结束");
  clock.advance(7'900);
  EXPECT_EQ(model.statusText(), "0:07 / 1:00  ·  再点一下结束");  // truncated, not rounded
  model.pick("monster");  // while recording: used when the clip is processed
  EXPECT_TRUE(effect.runs.isEmpty());
  model.record();
  settle();

  EXPECT_EQ(effect.runs, QStringList{"monster"});
  EXPECT_EQ(effect.inputs, QList<QByteArray>{recorder.audio});
  EXPECT_EQ(model.phase(), Phase::ready);
  EXPECT_EQ(model.statusText(), "0:03");  // the preview's own length
  EXPECT_EQ(previews().size(), 1);
  // Qt reports the current user's rights beside the owner's, so the user flags are masked out.
  // What is left must be exactly the owner's read and write; a group or other flag would fail the
  // comparison.
  EXPECT_EQ(QFileInfo(model.previewPath()).permissions() & ~(QFile::ReadUser | QFile::WriteUser),
            QFile::ReadOwner | QFile::WriteOwner)
      << "the changed voice is the user's alone";
  EXPECT_EQ(player.played, QStringList{model.previewPath()});
  EXPECT_TRUE(model.playing());
  model.togglePlay();
  EXPECT_FALSE(model.playing());

  // The sheet closes at once, before the returned task is done; the result is read after that task
  // has been awaited.
  auto sending = model.sendNow();
  EXPECT_FALSE(model.isOpen());
  await(std::move(sending));
  ASSERT_EQ(fx.baseNames.size(), 1);
  EXPECT_TRUE(fx.baseNames[0].startsWith("voice_")) << fx.baseNames[0].toStdString();
  EXPECT_FALSE(fx.baseNames[0].endsWith(".wav"));
  const ChangedVoiceToSend sent = VoiceChangerModel::changedOf(*model.result());
  EXPECT_EQ(sent.voice.bytes, changedWav("monster"));
  EXPECT_EQ(sent.voice.mime, "audio/wav");
  // The length of the changed clip, 3 seconds for "monster", and not the 7,900 ms that were
  // recorded.
  EXPECT_EQ(sent.durationMs, 3'000);
  EXPECT_TRUE(previews().isEmpty());  // closing deletes the preview
  EXPECT_TRUE(player.disposed);
}

TEST_F(VoiceChanger, TheMinuteEndsTheRecordingAtTheNextTick) {
  VoiceChangerModel& model = open();
  await(model.start());
  clock.advance(59'800);
  EXPECT_EQ(model.statusText(), "0:59 / 1:00  ·  再点一下结束");
  EXPECT_EQ(model.phase(), Phase::recording);
  // 59,800 + 200 reaches 60,000 ms, and the recording ends with neither record() nor stop() called
  // by the test.
  clock.advance(200);
  settle();
  EXPECT_EQ(effect.runs, QStringList{"loli"});
  EXPECT_EQ(model.phase(), Phase::ready);
}

TEST_F(VoiceChanger, RecordingsThatComeToNothingLeaveItIdle) {
  // A recordMs of 0 marks a case where start() itself comes to nothing, so there is no recording
  // to stop.
  const struct {
    const char* what;
    std::function<void(voice::ScriptedRecorder&)> arrange;
    qint64 recordMs;
    QString snack;
  } cases[] = {
      {"no microphone", [](voice::ScriptedRecorder& r) { r.permitted = false; }, 0, "没有麦克风权限，请到系统设置中开启"},
      {"the recorder fails", [](voice::ScriptedRecorder& r) { r.failStart = true; }, 0, "无法录音：no device"},
      {"too short", [](voice::ScriptedRecorder&) {}, 900, "说话时间太短"},
  };
  for (const auto& c : cases) {
    // Back to defaults first, or the refused permission of one case would carry over into the
    // next.
    recorder = {};
    c.arrange(recorder);
    VoiceChangerModel& model = open();
    await(model.start());
    if (c.recordMs > 0) {
      clock.advance(c.recordMs);
      await(model.stop());
    }
    EXPECT_EQ(model.phase(), Phase::idle) << c.what;
    EXPECT_EQ(snack(), c.snack) << c.what;
    // The effect is shared by the cases, so this list has to stay empty across all of them.
    EXPECT_TRUE(effect.runs.isEmpty()) << c.what;
  }
}

TEST_F(VoiceChanger, OnlyTheNewestPresetsResultCountsAndALateOneLeavesNoFile) {
  effect.hold = true;
  VoiceChangerModel& model = open();
  recordFor(model, 2'000);
  EXPECT_EQ(model.phase(), Phase::processing);
  EXPECT_EQ(model.statusText(), "正在变声…");
  model.pick("robot");
  settle();
  // The index here is the number letGo() takes: "loli" is run 0 and "robot" run 1. The outer
  // parentheses keep the macro from splitting the list at its comma.
  EXPECT_EQ(effect.runs, (QStringList{"loli", "robot"}));
  effect.letGo(1);
  settle();
  EXPECT_EQ(model.phase(), Phase::ready);
  effect.letGo(0);  // the older run comes back late
  settle();
  // One file and one playback after both runs have returned: the late result was neither kept nor
  // played.
  EXPECT_EQ(previews().size(), 1);
  EXPECT_EQ(player.played.size(), 1);
  await(model.sendNow());
  // The two clips differ in length, 4 seconds for "robot" against 3 for "loli", so the bytes show
  // which run won.
  EXPECT_EQ(VoiceChangerModel::changedOf(*model.result()).voice.bytes, changedWav("robot"));
}

TEST_F(VoiceChanger, AFailedPresetKeepsTheEarlierPreviewButCannotBeSent) {
  VoiceChangerModel& model = open();
  recordFor(model, 2'000);
  const QString first = model.previewPath();
  // Set after the first preview exists, so there is an earlier one for the failure to leave in
  // place.
  effect.failing = {"uncle"};
  model.pick("uncle");
  settle();
  EXPECT_EQ(model.phase(), Phase::ready);
  EXPECT_EQ(snack(), "变声失败：effect broke");
  EXPECT_EQ(model.previewPath(), first);
  EXPECT_EQ(previews().size(), 1);
  await(model.sendNow());  // the preview is of another preset
  EXPECT_TRUE(model.isOpen());
  EXPECT_TRUE(fx.baseNames.isEmpty());

  effect.failing.clear();
  model.pick("loli");  // back to the preset of the preview: processed again
  settle();
  await(model.sendNow());
  EXPECT_FALSE(model.isOpen());
}

TEST_F(VoiceChanger, ReRecordingStopsThePreviewAndKeepsThePreset) {
  VoiceChangerModel& model = open();
  model.pick("hk_witty");
  recordFor(model, 3'000);
  ASSERT_TRUE(model.playing());
  // Counted from here, since the player may have been paused before; the check is that rerecord()
  // adds to it.
  const int pauses = player.pauses;
  model.rerecord();
  EXPECT_GT(player.pauses, pauses);
  EXPECT_FALSE(model.playing());
  EXPECT_TRUE(previews().isEmpty());
  EXPECT_EQ(model.phase(), Phase::idle);
  EXPECT_EQ(model.statusText(), "点一下开始录音，最长 60 秒");
  EXPECT_EQ(model.preset(), "hk_witty");
  await(model.sendNow());  // nothing recorded: nothing goes
  EXPECT_TRUE(model.isOpen());
}

TEST_F(VoiceChanger, APreviewThatCannotPlayLeavesItReady) {
  // Must be set before recording, because the preview starts playing as soon as the clip has been
  // processed.
  player.fail = true;
  VoiceChangerModel& model = open();
  recordFor(model, 2'000);
  EXPECT_EQ(model.phase(), Phase::ready);
  EXPECT_FALSE(model.playing());
  // A preview that cannot play stays silent about it, unlike a failed effect, which shows a
  // message.
  EXPECT_EQ(snack(), "");
}

TEST_F(VoiceChanger, ClosingLeavesNothingBehind) {
  effect.hold = true;
  VoiceChangerModel& processing = open();
  recordFor(processing, 2'000);
  processing.dismiss();
  // The run ends after its sheet was dismissed; its clip must then leave no preview file and start
  // no playback.
  effect.letGo(0);
  settle();
  EXPECT_TRUE(previews().isEmpty());
  EXPECT_TRUE(player.played.isEmpty());

  VoiceChangerModel& recording = open();
  await(recording.start());
  const int cancels = recorder.cancels;
  recording.dismiss();
  settle();
  EXPECT_EQ(recorder.cancels, cancels + 1);
  EXPECT_TRUE(QDir(folder.path()).entryList(QDir::Files).isEmpty());  // the recording's file went too
}

TEST_F(VoiceChanger, TheDesktopDialogAnswersWithTheClipToSend) {
  WindowVoiceChanger changer(ui, devices());
  auto opening = changer.open(stopPlayback);
  // The dialog is already listed although the task has not been awaited, since a QCoro task runs
  // at once up to its first suspension. The newest dialog is the last row.
  auto* shown = qobject_cast<VoiceChangerModel*>(ui.dialogList()->at(ui.dialogList()->rowCount() - 1));
  ASSERT_NE(shown, nullptr);
  await(shown->start());
  clock.advance(1'500);
  shown->record();
  settle();
  shown->send();
  const std::optional<ChangedVoiceToSend> sent = await(std::move(opening));
  ASSERT_TRUE(sent);
  EXPECT_EQ(sent->voice.bytes, changedWav("loli"));

  auto dismissed = changer.open(stopPlayback);
  qobject_cast<VoiceChangerModel*>(ui.dialogList()->at(ui.dialogList()->rowCount() - 1))->dismiss();
  // Dismissing ends the same task with an empty optional, so the caller always gets an answer.
  EXPECT_FALSE(await(std::move(dismissed)));
}

TEST(WavDuration, ComesFromTheHeadersRateChannelsAndBits) {
  // 48,000 samples of 2 bytes make 96,000 bytes, exactly one second. The copies below zero one
  // header field each: bytes 24 to 27 hold the sample rate, 22 and 23 the channels, 34 and 35 the
  // bits per sample.
  const QByteArray second = velaro::testing::pcm16Wav(48'000, 1, QByteArray(96'000, '\0'));
  QByteArray noRate = second;
  noRate[24] = noRate[25] = noRate[26] = noRate[27] = 0;
  QByteArray noChannels = second;
  noChannels[22] = noChannels[23] = 0;
  QByteArray noBits = second;
  noBits[34] = noBits[35] = 0;
  // Milliseconds are data bytes over bytes per second: 64,001 over 16,000 x 2 x 2 gives 1000.016,
  // and 8 over 16,000 gives 0.5. A buffer one byte short of the 44-byte header, or a field of zero
  // that would make the divisor zero, gives 0.
  const std::pair<QByteArray, qint64> cases[] = {
      {QByteArray(43, 'x'), 0},
      {second, 1'000},
      {velaro::testing::pcm16Wav(16'000, 2, QByteArray(64'001, '\0')), 1'000},  // 1000.016 rounds down
      {velaro::testing::pcm16Wav(8'000, 1, QByteArray(8, '\0')), 1},           // 0.5 rounds away from zero
      {noRate, 0},
      {noChannels, 0},
      {noBits, 0},
  };
  for (const auto& [wav, ms] : cases) EXPECT_EQ(wavDurationMs(wav), ms) << wav.size();
}

}  // namespace
}  // namespace velaro::app
