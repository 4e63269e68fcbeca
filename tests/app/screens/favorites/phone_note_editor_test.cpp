// The phone's note editor at 390 x 844 over a note of the favorites, driven
// by taps, keys and holds: the pill of tools and its formatting tools, a
// photo from "拍照" on the source sheet, the more sheet, a clip recorded
// while the voice button is held, and a received note's bar; and beside
// them the desktop's recording button, which a click starts and ends.
#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <QTest>

#include "app/screens/bubble/quiet_player.h"
#include "app/voice/scripted_recorder.h"
#include "camera/camera.h"
#include "favorites_fixture.h"
#include "home_screen.h"
#include "screens/favorites/note_editor_model.h"
#include "support/spin_until.h"

namespace velaro::app::testing {
namespace VELARO_FILE_SCOPE {

using velaro::testing::spinUntil;

// Takes a real picture, so its thumbnail can be made.
class PictureCamera final : public camera::Camera {
 public:
  explicit PictureCamera(QByteArray jpeg) : jpeg_(std::move(jpeg)) {}
  QCoro::Task<media::PickedMedia> takePhoto() override {
    // The bytes are copied out of the member and then into the read callback, so the photo can be
    // read after this coroutine has ended, whatever becomes of the camera.
    const QByteArray jpeg = jpeg_;
    co_return media::PickedMedia{.name = QStringLiteral("IMG_1.jpg"),
                                 .mime = QStringLiteral("image/jpeg"),
                                 .size = jpeg.size(),
                                 .path = {},
                                 .read = [jpeg]() -> QCoro::Task<QByteArray> { co_return jpeg; }};
  }
  QCoro::Task<media::PickedMedia> recordVideo() override {
    // The co_return behind the throw makes this a coroutine, so the error is stored in the task
    // and comes out where the task is awaited, not at the call.
    throw StateError(QStringLiteral("no videos"));
    co_return {};
  }

 private:
  QByteArray jpeg_;
};

class PhoneNoteEditor : public FavoritesTest, protected HomeScreen {
 protected:
  PhoneNoteEditor() : HomeScreen(390, 844) {}
  // The pages go before the editors they draw.
  ~PhoneNoteEditor() override { delete view.rootObject(); }

  // The editors stay owned by editors_. The vector holds pointers, so a reference from an earlier
  // call stays good when a second note is opened. The favorite callback decides whether a received
  // note offers to be kept; left empty, there is no such button.
  NoteEditorModel& open(notes::NoteOpening opening, std::function<QCoro::Task<void>()> favorite = {}) {
    auto session =
        std::make_shared<notes::NoteEditorSession>(state().favorites(), clock_, drafts, std::move(opening));
    FavoritePageServices services{
        .state = state(),
        .ui = ui,
        .clock = clock_,
        .home = home(),
        .clipboard = clipboard,
        .browser = browser,
        .pickSaveTarget = [](QString) -> QCoro::Task<std::optional<QString>> { co_return std::nullopt; }};
    auto editor =
        std::make_unique<NoteEditorModel>(services, pictures, std::move(session), std::move(favorite));
    editor->useVoice(&recorder, quiet.playback,
                     [this]() -> QCoro::Task<QString> { co_return folder.path(); });
    // The sheets go through the same ui as the editor's services, so a test answers them by
    // tapping the options in the window.
    editor->usePhoneSheets(
        [this](QList<SheetOption> options) { return chooseOption(ui, std::move(options), true); }, &camera);
    editors_.push_back(std::move(editor));
    return *editors_.back();
  }
  // After addEveryKind favorites[0] is a note that already has one picture and one clip, which is
  // why the tests below wait for a count of two.
  NoteEditorModel& openSaved() {
    addEveryKind();
    return open({.account = account_, .item = account_->favorites[0]});
  }
  // The editor as the phone's page, with the sheets above it.
  QObject* show(NoteEditorModel& editor, bool dark = false) {
    return showPage(
        "import QtQuick\nimport Sorvani.App\nItem {\n"
        "  required property NoteEditorModel model\n"
        "  MobileNoteEditor { anchors.fill: parent; model: parent.model }\n"
        "  DialogLayer { anchors.fill: parent }\n}\n",
        dark, {{"model", QVariant::fromValue<QObject*>(&editor)}});
  }
  QObject* showDesktop(NoteEditorModel& editor) {
    return showPage("import QtQuick\nimport Sorvani.App\nItem {\n"
                    "  required property NoteEditorModel model\n"
                    "  NoteEditor { anchors.fill: parent; model: parent.model }\n}\n",
                    false, {{"model", QVariant::fromValue<QObject*>(&editor)}});
  }
  // The grab lays the page out, so the centre computed below fits what is drawn now. A failed
  // ASSERT leaves only this helper; the test itself runs on.
  void tap(const QString& objectName) {
    (void)view.grabWindow();
    QQuickItem* item = find(objectName);
    ASSERT_NE(item, nullptr) << objectName.toStdString();
    ASSERT_TRUE(item->isVisible()) << objectName.toStdString();
    QTest::mouseClick(&view, Qt::LeftButton, {},
                      item->mapToScene({item->width() / 2, item->height() / 2}).toPoint());
    QCoreApplication::processEvents();
  }
  // The caret at the end of the block's field.
  void typeInto(int block) {
    tap(QStringLiteral("note-field-%1").arg(block));
    QTest::keyClick(&view, Qt::Key_End);
  }
  // False both for an item that does not exist and for one that is hidden, so a negative check
  // does not tell the two apart.
  bool shows(const QString& objectName) {
    QQuickItem* item = find(objectName);
    return item && item->isVisible();
  }
  static QStringList types(const NoteEditorModel& editor) {
    QStringList shown;
    for (const NoteBlockRow& row : editor.rows()) shown << row.type;
    return shown;
  }

  NoBrowser browser;
  NoPictures pictures;
  MemoryClipboard clipboard;
  PictureCamera camera{picture(QColor(200, 90, 40), 80, 60)};
  notes::NoteDrafts drafts{state().store()};
  voice::ScriptedRecorder recorder;
  QuietPlayback quiet{clock_};
  QTemporaryDir folder;
  // Declared last and so destroyed first, while the recorder, playback and camera given to the
  // editors still exist. The destructor's body has deleted the page by then.
  std::vector<std::unique_ptr<NoteEditorModel>> editors_;
};

TEST_F(PhoneNoteEditor, FormatSwitchesThePillToTheFormattingToolsThatActOnTheField) {
  NoteEditorModel& editor = openSaved();
  // Light comes last, so the steps after the loop run on the light page.
  for (const bool dark : {true, false}) {
    ASSERT_NE(show(editor, dark), nullptr);
    EXPECT_EQ(find("mobile-bar-title")->property("text").toString(), "笔记");
    EXPECT_TRUE(shows("note-undo") && shows("note-redo") && shows("note-more"));
    EXPECT_FALSE(shows("note-favorite"));
    save(QStringLiteral("mobile-note-editor"), dark);
  }
  EXPECT_TRUE(shows("note-tool-image"));
  EXPECT_FALSE(shows("note-tool-bold"));
  typeInto(1);
  tap("note-tool-format");
  EXPECT_FALSE(shows("note-tool-image"));
  save(QStringLiteral("mobile-note-editor-format"), false);
  QTest::keyClick(&view, Qt::Key_Left, Qt::ShiftModifier);
  QTest::keyClick(&view, Qt::Key_Left, Qt::ShiftModifier);  // "火锅"
  tap("note-tool-bold");
  // The caret stood at 11, the end of the text, and two steps back select 9 to 11. The stored
  // range is therefore start and end, not start and length.
  EXPECT_EQ(editor.rows()[1].bold, QVariantList{QVariantList({9, 11})});
  tap("note-tool-todo");
  EXPECT_EQ(editor.rows()[1].type, "todo");
  EXPECT_TRUE(find("note-field-1")->hasActiveFocus()) << "the tools leave the caret in the field";
  // One undo takes back the latest step, the change to a to-do, and the block is a paragraph
  // again.
  tap("note-undo");
  EXPECT_EQ(editor.rows()[1].type, "p");
  tap("note-tool-plain");
  EXPECT_TRUE(shows("note-tool-image"));
  EXPECT_FALSE(shows("note-tool-bold"));
}

TEST_F(PhoneNoteEditor, APictureComesFromTheSourceChosenOnTheSheet) {
  NoteEditorModel& editor = openSaved();
  ASSERT_NE(show(editor), nullptr);
  typeInto(1);
  tap("note-tool-image");
  ASSERT_TRUE(shows("option-sheet"));
  EXPECT_TRUE(shows("option-camera") && shows("option-gallery") && shows("option-cancel"));
  save(QStringLiteral("mobile-note-picture-source"), false);
  tap("option-cancel");
  EXPECT_FALSE(shows("option-sheet"));
  tap("note-tool-image");
  tap("option-gallery");
  // For the gallery it is enough that the picker was asked once. The camera's photo is what then
  // brings the pictures from one to two.
  spinUntil([&] { return pictures.picks == 1; });
  tap("note-tool-image");
  tap("option-camera");
  spinUntil([&] { return types(editor).contains("img") && types(editor).count("img") == 2; });
  // Rows 1 to 3 are the block that was typed into, the new photo at row 2, and the list item that
  // stood right after the block before.
  EXPECT_EQ(types(editor).mid(1, 3), (QStringList{"p", "img", "ol"}))
      << "the photo goes after the current block";
}

TEST_F(PhoneNoteEditor, HoldingTheVoiceButtonRecordsUntilLetGo) {
  NoteEditorModel& editor = openSaved();
  ASSERT_NE(show(editor), nullptr);
  typeInto(0);
  (void)view.grabWindow();
  QQuickItem* button = find("note-voice");
  ASSERT_NE(button, nullptr);
  const QPoint at = button->mapToScene({button->width() / 2, button->height() / 2}).toPoint();
  QTest::mousePress(&view, Qt::LeftButton, {}, at);
  // The clock moves only once the recording runs, so the full 2,000 ms count and give 0:02.
  spinUntil([&] { return editor.recording(); });
  clock_.advance(2'000);
  QTest::mouseRelease(&view, Qt::LeftButton, {}, at);
  spinUntil([&] { return types(editor).count("audio") == 2; });
  EXPECT_FALSE(editor.recording());
  EXPECT_EQ(types(editor)[1], "audio") << "after the current block";
  EXPECT_EQ(editor.rows()[1].length, "0:02");
  // A tap is too short for a clip.
  QTest::mouseClick(&view, Qt::LeftButton, {}, at);
  // recording() is also false before the tap has been handled, so the second entry in started is
  // what tells that the recorder was reached. Only then does an unchanged count of clips mean that
  // the short one was dropped.
  spinUntil([&] { return !editor.recording() && recorder.started.size() == 2; });
  EXPECT_EQ(types(editor).count("audio"), 2);
}

TEST_F(PhoneNoteEditor, TheMoreSheetHasTheNotesActionsAndCancel) {
  NoteEditorModel& editor = openSaved();
  ASSERT_NE(show(editor), nullptr);
  tap("note-more");
  ASSERT_TRUE(shows("option-sheet"));
  EXPECT_TRUE(shows("option-forward") && shows("option-public") && shows("option-delete") &&
              shows("option-cancel"));
  tap("option-public");
  // The sheet's choice is carried out asynchronously, so the flag on the account's favorite is
  // waited for. It has to survive the second visit to the sheet, which ends in cancel.
  spinUntil([&] { return account_->favorites[0].isPublic; });
  tap("note-more");
  tap("option-cancel");
  EXPECT_FALSE(shows("option-sheet"));
  EXPECT_TRUE(account_->favorites[0].isPublic) << "cancel does nothing";
}

TEST_F(PhoneNoteEditor, AReceivedNoteHasNoToolsAndOffersToKeepItWhenItMay) {
  bool kept = false;
  NoteEditorModel& received =
      open({.account = account_, .readOnlyNote = noteOfEveryBlock()}, [&kept]() -> QCoro::Task<void> {
        kept = true;
        co_return;
      });
  ASSERT_NE(show(received), nullptr);
  save(QStringLiteral("mobile-note-received"), false);
  EXPECT_FALSE(shows("note-toolbar") || shows("note-undo") || shows("note-more"));
  tap("note-favorite");
  spinUntil([&] { return kept; });
  // The same note without a callback: the keep button depends on the callback, not on the note's
  // content.
  NoteEditorModel& bare = open({.account = account_, .readOnlyNote = noteOfEveryBlock()});
  ASSERT_NE(show(bare), nullptr);
  EXPECT_FALSE(shows("note-favorite"));
}

TEST_F(PhoneNoteEditor, OnTheDesktopAClickRecordsAndTheStripSaysHowToEnd) {
  NoteEditorModel& editor = openSaved();
  ASSERT_NE(showDesktop(editor), nullptr);
  EXPECT_FALSE(shows("note-recording-strip"));
  tap("note-tool-record");
  spinUntil([&] { return editor.recording(); });
  (void)view.grabWindow();
  EXPECT_TRUE(shows("note-recording-strip"));
  EXPECT_EQ(find("note-tool-record")->property("tip").toString(), "结束录音");
  save(QStringLiteral("note-editor-recording"), false);
  // 1,500 ms is long enough for a clip to be kept. A shorter hold would be dropped, and the wait
  // for the second clip below would not be met.
  clock_.advance(1'500);
  tap("note-tool-record");
  spinUntil([&] { return types(editor).count("audio") == 2; });
  EXPECT_FALSE(shows("note-recording-strip"));
}

}  // namespace VELARO_FILE_SCOPE
}  // namespace velaro::app::testing
