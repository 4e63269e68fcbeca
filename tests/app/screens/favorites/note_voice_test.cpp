// The note editor's voice clips and a favorite's clip: recording into the
// note after the current block, the limits, the refusals, and playing.
#include <gtest/gtest.h>

#include <QTemporaryDir>

#include "app/screens/bubble/quiet_player.h"
#include "app/support/scripted_files.h"
#include "app/voice/scripted_recorder.h"
#include "favorites_fixture.h"
#include "screens/favorites/favorite_detail_model.h"
#include "screens/favorites/note_editor_model.h"
#include "support/spin_until.h"

namespace velaro::app::testing {
namespace VELARO_FILE_SCOPE {

using velaro::testing::await;

// Fixture for the clip tests. Recorder, player and clock are scripted, so a clip's length is what
// the clock is advanced by rather than real time. The base class is built before these members, so
// drafts and quiet may take state() and clock_ in their initializers.
class NoteVoice : public FavoritesTest {
 protected:
  FavoritePageServices services() {
    return {.state = state(), .ui = ui_, .clock = clock_, .home = home(), .clipboard = clipboard, .browser = browser,
            .pickSaveTarget = [](QString) -> QCoro::Task<std::optional<QString>> { co_return std::nullopt; }};
  }
  // Without an item the editor opens a note of one paragraph. The session is moved into the model,
  // so the helper keeps no hold on it. The folder callback captures the fixture, which has to
  // outlive the editor.
  std::unique_ptr<NoteEditorModel> openNote(std::optional<models::FavItem> item = std::nullopt) {
    auto session = std::make_shared<notes::NoteEditorSession>(state().favorites(), clock_, drafts,
                                                              notes::NoteOpening{.account = account_, .item = item});
    auto editor = std::make_unique<NoteEditorModel>(services(), pictures, std::move(session));
    editor->useVoice(&recorder, quiet.playback, [this]() -> QCoro::Task<QString> { co_return folder.path(); });
    return editor;
  }
  static QStringList types(const NoteEditorModel& editor) {
    QStringList shown;
    for (const NoteBlockRow& row : editor.rows()) shown << row.type;
    return shown;
  }
  // One recording held for the time.
  void record(NoteEditorModel& editor, qint64 ms) {
    // The start is awaited before the clock moves, so the held time counts from a running
    // recording. A refused start is still followed by the end call.
    await(editor.startRecording());
    clock_.advance(ms);
    await(editor.endRecording());
  }

  MemoryClipboard clipboard;
  NoBrowser browser;
  NoPictures pictures;
  notes::NoteDrafts drafts{state().store()};
  voice::ScriptedRecorder recorder;
  QuietPlayback quiet{clock_};
  QTemporaryDir folder;
};

TEST_F(NoteVoice, AClipGoesAfterTheCurrentBlock) {
  auto editor = openNote();
  editor->edited(0, NoteEditorModel::kMarker + QStringLiteral("第一段\n"), 5);
  editor->focused(0);
  EXPECT_TRUE(editor->canRecord());
  await(editor->startRecording());
  EXPECT_TRUE(editor->recording());
  clock_.advance(3'000);
  EXPECT_EQ(editor->recordingTime(), "0:03");
  await(editor->endRecording());
  EXPECT_FALSE(editor->recording());
  // The clip lands at row 1, right after the focused row 0, with a text paragraph behind it; an
  // untouched note gives the same three rows.
  EXPECT_EQ(types(*editor), (QStringList{"p", "audio", "p"}));
  const NoteBlockRow& clip = editor->rows()[1];
  EXPECT_EQ(clip.length, "0:03");
  EXPECT_TRUE(clip.clip.startsWith("note:"));
  EXPECT_TRUE(ui_.snacks.isEmpty());
}

TEST_F(NoteVoice, AMinuteEndsTheRecordingByItself) {
  auto editor = openNote();
  await(editor->startRecording());
  // Nothing calls endRecording here. At 61 s the limit has run out, and the length is 1:00 rather
  // than 1:01. The clip's row is added asynchronously, hence the wait.
  clock_.advance(61'000);
  velaro::testing::spinUntil([&] { return types(*editor).contains("audio"); });
  EXPECT_FALSE(editor->recording());
  EXPECT_EQ(editor->rows()[1].length, "1:00");
}

TEST_F(NoteVoice, RecordingsThatAddNothing) {
  struct Case {
    const char* what;
    bool permitted;
    bool failStart;
    qint64 heldMs;
    QList<QString> snacks;
  };
  // 999 ms is just under a second and is dropped without a message. The two refusals are held for
  // 3 s, long enough that their length cannot be the reason nothing is added.
  const Case cases[] = {
      {"too short", true, false, 999, {}},
      {"no permission", false, false, 3'000, {"没有麦克风权限，请到系统设置中开启"}},
      {"no microphone", true, true, 3'000, {"无法录音：no device"}},
  };
  for (const Case& c : cases) {
    ui_.snacks.clear();
    recorder.permitted = c.permitted;
    recorder.failStart = c.failStart;
    auto editor = openNote();
    record(*editor, c.heldMs);
    EXPECT_EQ(types(*editor), QStringList{"p"}) << c.what;
    EXPECT_FALSE(editor->recording()) << c.what;
    EXPECT_EQ(ui_.snackTexts(), c.snacks) << c.what;
  }
}

TEST_F(NoteVoice, EndingBeforeTheMicrophoneOpensLeavesNothingRunning) {
  auto editor = openNote();
  // The task is kept instead of awaited. A QCoro task runs at once up to its first suspension, so
  // the toggle below arrives in the middle of the start.
  QCoro::Task<void> starting = editor->startRecording();
  editor->toggleRecording();  // the second click, while the first still waits
  await(std::move(starting));
  EXPECT_FALSE(editor->recording());
  clock_.advance(5'000);
  EXPECT_EQ(types(*editor), QStringList{"p"});
  // Five seconds are too few for a one-minute limit left armed to fire, so the timers are counted
  // as well.
  EXPECT_EQ(clock_.pendingTimers(), 0);
}

TEST_F(NoteVoice, AReadOnlyNoteRecordsNothing) {
  models::NoteDoc note = noteOfEveryBlock();
  auto session = std::make_shared<notes::NoteEditorSession>(
      state().favorites(), clock_, drafts, notes::NoteOpening{.account = account_, .readOnlyNote = note});
  NoteEditorModel editor(services(), pictures, std::move(session));
  editor.useVoice(&recorder, quiet.playback);
  EXPECT_FALSE(editor.canRecord());
  await(editor.startRecording());
  EXPECT_TRUE(recorder.started.isEmpty());
}

TEST_F(NoteVoice, AVoiceFavoriteLoadsItsClipThroughTheFavorites) {
  addEveryKind();
  const models::FavItem& voice = account_->favorites[7];
  ASSERT_EQ(voice.kind, models::FavKind::audio);
  FavoriteDetailModel detail(services(), account_, voice, {});
  detail.usePlayback(quiet.playback);
  EXPECT_EQ(detail.voiceState(), "idle");
  // The clip loads through the favorite's own copy, which this fixture
  // never wrote: the page says the clip cannot play.
  detail.toggleVoice();
  // The load fails after toggleVoice has returned, so its message is waited for before the state
  // is read.
  velaro::testing::spinUntil([&] { return ui_.snackTexts().contains("播放失败，点击重试"); });
  EXPECT_EQ(detail.voiceState(), "idle");
}

TEST_F(NoteVoice, AClipPlaysInTheNoteAndTheSessionStaysHeld) {
  auto editor = openNote();
  record(*editor, 3'000);
  ASSERT_EQ(types(*editor), (QStringList{"p", "audio", "p"}));
  // A weak pointer adds no holder, so use_count reads the real owners and expired() can come true
  // later. The count taken before playing is what the loader has to return to.
  const std::weak_ptr<notes::NoteEditorSession> session = editor->session().shared_from_this();
  const long holders = session.use_count();
  editor->toggleVoice(1);
  velaro::testing::spinUntil([&] { return quiet.playback.playing(); });
  EXPECT_EQ(editor->playingClip(), editor->rows()[1].clip);
  EXPECT_EQ(session.use_count(), holders) << "the clip's loader let go of the session once";
  editor->toggleVoice(1);
  EXPECT_FALSE(quiet.playback.playing());
  editor->toggleVoice(0);  // a text block has no clip
  EXPECT_TRUE(ui_.snacks.isEmpty());

  // The session may outlive the editor for a while, so the favorite and its one file are looked at
  // only after it has expired.
  editor.reset();
  velaro::testing::spinUntil([&] { return session.expired(); });
  ASSERT_EQ(account_->favorites.size(), 1);
  EXPECT_EQ(account_->favorites[0].note->files().size(), 1) << "the closed note kept its clip";
}

TEST_F(NoteVoice, ClosingTheNoteWhileItsClipLoadsLeavesNothingRunning) {
  models::NoteDoc note = noteOfEveryBlock();
  // The sender's clip comes in only after the page went.
  const notes::NoteFileLoader slow = [this](QString) -> QCoro::Task<QByteArray> {
    co_await clock_.sleep(1'000);
    co_return QByteArray("clip");
  };
  auto session = std::make_shared<notes::NoteEditorSession>(
      state().favorites(), clock_, drafts, notes::NoteOpening{.account = account_, .readOnlyNote = note, .loadFile = slow});
  // Taken before the session is moved into the model, since the moved-from pointer would be empty.
  const std::weak_ptr<notes::NoteEditorSession> watched = session;
  auto playback = std::make_unique<QuietPlayback>(clock_);
  auto editor = std::make_unique<NoteEditorModel>(services(), pictures, std::move(session));
  editor->useVoice(nullptr, playback->playback);
  editor->toggleVoice(8);
  velaro::testing::spinUntil([&] { return editor->clipLoading(); });
  EXPECT_EQ(editor->playingClip(), "note:voice-1");

  // The editor goes first, because it was given the playback of the object destroyed next.
  editor.reset();
  playback.reset();
  clock_.advance(1'000);
  velaro::testing::spinUntil([&] { return watched.expired(); });
  EXPECT_TRUE(ui_.snacks.isEmpty());
  EXPECT_EQ(clock_.pendingTimers(), 0);
}

}  // namespace VELARO_FILE_SCOPE
}  // namespace velaro::app::testing
