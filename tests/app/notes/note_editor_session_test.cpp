/*
 * Runs note editing sessions against a real local store, with a virtual clock and file access
 * whose failures the test chooses. A change goes through the session's controller, waits 800 ms on
 * the clock and is then saved through the favorite service, whose notification counts the saves. A
 * failed save is reported through a callback, and one that fails at the close leaves a draft that
 * can be recovered later. Timers move only when a test advances the clock, but files are sealed on
 * workers, so a timed save also needs the event loop to run.
 */
#include "notes/note_editor_session.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>

#include "faulty_file_io.h"
#include "notes/open_notes.h"
#include "runtime/virtual_clock.h"
#include "services/favorites/local_favorite_service.h"
#include "support/log_capture.h"
#include "support/qt_await.h"

namespace velaro::app::notes {
namespace VELARO_FILE_SCOPE {

using models::FavItem;
using velaro::testing::await;

// Runs the event loop until the condition holds: the core seals the files
// on its own workers.
void runUntil(const std::function<bool()>& done) {
  while (!done()) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
}

class NoteEditorSessionTest : public ::testing::Test {
 protected:
  NoteEditorSessionTest() {
    SubAccountKeys keys;
    keys.uid = QStringLiteral("uid-1");
    account = std::make_shared<models::SubAccount>(std::move(keys), master);
  }

  // Connects the service to the fixture: notify raises saves, which the tests read as the number
  // of writes to the favorites. The media, file and temporary-folder hooks give back nothing.
  favorites::FavoriteServiceDeps deps() {
    return favorites::FavoriteServiceDeps{
        .store = store,
        .clock = clock,
        .notify = [this] { ++saves; },
        .cacheMedia = [](favorites::AccountPtr, MediaInfo) -> QCoro::Task<QString> { co_return QString(); },
        .files = [] { return nullptr; },
        .newTempDir = []() -> QCoro::Task<QString> { co_return QString(); },
    };
  }
  // Without an item the session starts a new note, which has no favorite until its first save.
  // Failure texts are collected rather than shown, so a test can count them.
  std::shared_ptr<NoteEditorSession> open(std::optional<FavItem> item = std::nullopt) {
    auto session = std::make_shared<NoteEditorSession>(service, clock, drafts,
                                                       NoteOpening{.account = account, .item = std::move(item)});
    session->onSaveFailed = [this](const QString& text) { failures.append(text); };
    return session;
  }
  // What the page's going away leaves behind, run to its end.
  void close(std::shared_ptr<NoteEditorSession> session) { await(NoteEditorSession::close(std::move(session))); }
  // Replaces the whole text of the block, so callers pass the full text as it stands after the
  // typing, not the letters added.
  void type(NoteEditorSession& session, const QString& text, int block = 0) {
    session.controller().updateText(block, text);
  }
  // The attachment files on disk for this account's favorites, read from the folder itself so that
  // leftovers of removed notes show up too.
  QStringList favFiles() const {
    return QDir(store.itemDir(ItemFolder::favorites, master.id, account->keys.uid)).entryList(QDir::Files);
  }
  // With no favorite, or with several, it gives a marker text, so a lost or doubled note shows as
  // a plain mismatch instead of an index out of range.
  QString noteText() const {
    return account->favorites.size() == 1 ? account->favorites[0].note->plainText() : QStringLiteral("(none or many)");
  }

  // The order of these members matters: the store is built from root and io, and the service and
  // the drafts from the store, so each must stay below what it uses.
  QTemporaryDir root;
  app::testing::FaultyFileIo io;
  LocalStore store{root.path(), io};
  VirtualClock clock;
  int saves = 0;
  QStringList failures;
  models::MasterAccount master{QStringLiteral("m1"), SecretBytes::copyOf(QByteArray(32, 'k'))};
  std::shared_ptr<models::SubAccount> account;
  favorites::LocalFavoriteService service{deps()};
  NoteDrafts drafts{store};
};

TEST_F(NoteEditorSessionTest, ABurstOfTypingIsSavedOnceAfterItsLastChange) {
  auto session = open();
  // Each change starts the 800 ms wait afresh. The loop lets 2800 ms go by in steps of 700 without
  // a save, and the further 100 ms completes the wait after "abcd".
  for (const char* text : {"a", "ab", "abc", "abcd"}) {
    type(*session, text);
    clock.advance(700);
  }
  EXPECT_EQ(saves, 0);
  clock.advance(100);
  runUntil([this] { return saves > 0; });
  EXPECT_EQ(saves, 1);
  EXPECT_EQ(noteText(), "abcd");
  EXPECT_FALSE(session->dirty());

  // Nothing changed: nothing is written.
  EXPECT_TRUE(await(session->saveNow()));
  clock.advance(5000);
  EXPECT_EQ(saves, 1);

  // Bold on an empty selection is a change too.
  session->controller().toggleBold(0, 1, 1);
  // The flipped bold leaves the text as it was, so a check that compared only the words would miss
  // this change.
  EXPECT_TRUE(session->dirty());
  clock.advance(800);
  runUntil([this] { return saves > 1; });
  EXPECT_FALSE(session->dirty());
}

TEST_F(NoteEditorSessionTest, SavesQueuedBackToBackMakeOneFavorite) {
  auto session = open();
  type(*session, "first");
  // Started but not awaited, so the second save is asked for while this one may still be running.
  // Both must land on one favorite: the second has to see the item the first created, or it would
  // add another.
  velaro::testing::TaskOutcome<bool> first(session->saveNow());
  type(*session, "first and second");
  EXPECT_TRUE(await(session->saveNow()));
  EXPECT_TRUE(first.done());
  EXPECT_EQ(account->favorites.size(), 1);
  EXPECT_EQ(noteText(), "first and second");
  EXPECT_EQ(session->item()->id, account->favorites[0].id);
}

TEST_F(NoteEditorSessionTest, AnEmptiedNoteLosesItsFavoriteButKeepsItsFilesUntilTheClose) {
  auto session = open();
  type(*session, "words");
  const QString picture = session->addFile("picture bytes");
  session->controller().insertMedia(0, models::NoteBlock::image(picture, 4, 3, {}));
  await(session->saveNow());
  ASSERT_EQ(favFiles(), QStringList{picture});

  // insertMedia puts the picture after block 0, so it is block 1. With it gone and the text empty,
  // nothing is left to keep as a favorite.
  session->controller().removeBlock(1);
  type(*session, "");
  await(session->saveNow());
  EXPECT_TRUE(account->favorites.isEmpty());
  EXPECT_FALSE(session->item());
  EXPECT_EQ(favFiles(), QStringList{picture}) << "the page may still undo";

  type(*session, "again");
  await(session->saveNow());
  EXPECT_EQ(noteText(), "again") << "a new favorite";

  type(*session, "");
  // After the close no undo can bring the picture back, so its file goes together with the
  // favorite.
  close(session);
  EXPECT_TRUE(account->favorites.isEmpty());
  EXPECT_TRUE(favFiles().isEmpty());
}

TEST_F(NoteEditorSessionTest, AnAttachmentReadsTheSameEveryTime) {
  auto session = open();
  const QString picture = session->addFile("picture bytes");
  // Read twice both before and after the save, because a read that handed its bytes away would
  // leave the second one empty.
  EXPECT_EQ(await(session->file(picture)), "picture bytes");
  EXPECT_EQ(await(session->file(picture)), "picture bytes") << "before its first save";
  session->controller().insertMedia(0, models::NoteBlock::image(picture, 4, 3, {}));
  await(session->saveNow());
  EXPECT_EQ(await(session->file(picture)), "picture bytes");
  EXPECT_EQ(await(session->file(picture)), "picture bytes") << "once saved";
}

TEST_F(NoteEditorSessionTest, ClosingDropsTheAttachmentsTheNoteNoLongerUses) {
  auto session = open();
  const QString kept = session->addFile("kept");
  const QString removed = session->addFile("removed");
  session->controller().insertMedia(0, models::NoteBlock::image(kept, 1, 1, {}));
  // Also inserted after block 0, so it lands in front of the picture. The order is text, audio,
  // picture, and removeBlock(1) takes the audio.
  session->controller().insertMedia(0, models::NoteBlock::audio(2000, removed));
  await(session->saveNow());
  session->controller().removeBlock(1);
  close(session);
  EXPECT_EQ(favFiles(), QStringList{kept});
}

TEST_F(NoteEditorSessionTest, AFailedSaveSaysSoOnceAndTheNextChangeSavesEverything) {
  const velaro::testing::LogCapture log;
  auto session = open();
  type(*session, "one");
  // Writes fail from here until heal, so the timed save ends in onSaveFailed and the note stays
  // dirty.
  io.fill();
  clock.advance(800);
  runUntil([this] { return !failures.isEmpty(); });
  EXPECT_EQ(failures.size(), 1);
  EXPECT_TRUE(failures[0].startsWith("保存失败："));
  EXPECT_TRUE(session->dirty());
  clock.advance(5000);
  EXPECT_EQ(failures.size(), 1) << "no timer of its own after a failure";

  io.heal();
  // It is this change that starts a new wait; healing the disk alone would save nothing.
  type(*session, "one two");
  clock.advance(800);
  runUntil([this] { return saves > 0; });
  EXPECT_EQ(noteText(), "one two");
  EXPECT_FALSE(session->dirty());
}

TEST_F(NoteEditorSessionTest, ALastSaveThatFailsKeepsTheNoteForTheNextOpening) {
  const velaro::testing::LogCapture log;
  auto session = open();
  type(*session, "first words");
  await(session->saveNow());
  const QString itemId = session->item()->id;
  type(*session, "first words, then more");
  // The new picture needs a write of its own before the favorites file, which is why the write
  // made to fail below is the second.
  const QString picture = session->addFile("picture bytes");
  session->controller().insertMedia(0, models::NoteBlock::image(picture, 4, 3, {}));
  // The favorites file can no longer be written; the drafts file still can.
  io.failWrite(2);
  close(session);
  session.reset();
  EXPECT_EQ(noteText(), "first words");

  // A fresh NoteDrafts on the same store, with the session already gone, so the words and the
  // picture can come only from what was written to disk.
  const NoteDrafts::Recovery recovery = await(NoteDrafts(store).recover(service, account));
  EXPECT_EQ(recovery.saved, 1);
  EXPECT_EQ(recovery.left, 0);
  ASSERT_EQ(account->favorites.size(), 1);
  EXPECT_EQ(account->favorites[0].id, itemId) << "the favorite it was of";
  EXPECT_EQ(noteText(), "first words, then more");
  EXPECT_EQ(await(service.openNoteFile(account, picture)), "picture bytes");
  EXPECT_EQ(await(NoteDrafts(store).recover(service, account)).saved, 0) << "a draft is saved once";
}

TEST_F(NoteEditorSessionTest, ADraftThatStillCannotBeSavedStaysKept) {
  const velaro::testing::LogCapture log;
  auto session = open();
  type(*session, "never saved");
  io.fill();
  close(session);
  EXPECT_TRUE(account->favorites.isEmpty());
  // Both the save and the draft failed, so there is nothing to recover and nothing to count as
  // left.
  const NoteDrafts::Recovery stillFull = await(drafts.recover(service, account));
  EXPECT_EQ(stillFull.left, 0) << "a full disk kept no draft either";

  io.heal();
  session = open();
  type(*session, "kept as a draft");
  // This note has no attachment, so the favorites file is the first write. It fails, and the draft
  // written after it gets through.
  io.failWrite(1);
  close(session);
  io.fill();
  // A disk that fails during recovery must not cost the draft: the call throws, and the same draft
  // is saved once the disk is healed.
  EXPECT_THROW(await(drafts.recover(service, account)), std::exception) << "the drafts cannot be rewritten";
  io.heal();
  EXPECT_EQ(await(drafts.recover(service, account)).saved, 1);
  EXPECT_EQ(noteText(), "kept as a draft");
}

TEST_F(NoteEditorSessionTest, QuittingGivesEveryOpenNoteItsLastSaveOnce) {
  const velaro::testing::LogCapture log;
  OpenNotes openNotes;
  auto note = open();
  openNotes.add(note);
  openNotes.add(open());  // its page went already
  type(*note, "typed just before quitting");
  // Fails a single write, so the disk works again by the time of the second close. If that close
  // saved once more, a favorite would appear before the recovery.
  io.failWrite(1);
  await(openNotes.closeAll());
  EXPECT_TRUE(account->favorites.isEmpty()) << "kept as a draft";

  // The page's own close, when the window's items go, changes nothing more.
  close(note);
  EXPECT_TRUE(account->favorites.isEmpty());
  EXPECT_EQ(await(drafts.recover(service, account)).saved, 1);
  EXPECT_EQ(noteText(), "typed just before quitting");
}

// Toggles an item in a note opened with readOnlyNote, then lets the save wait pass and closes:
// neither may write. Attachments come from loadFile instead of the store, whatever name is asked
// for.
TEST_F(NoteEditorSessionTest, AReceivedNoteIsNeverSaved) {
  models::NoteDoc received{.blocks = {models::NoteBlock::textBlock(models::NoteBlockType::todo, "milk", {}, true)}};
  auto session = std::make_shared<NoteEditorSession>(
      service, clock, drafts,
      NoteOpening{.account = account, .readOnlyNote = received, .loadFile = [](QString) -> QCoro::Task<QByteArray> {
                    co_return QByteArray("from the pack");
                  }});
  EXPECT_TRUE(session->readOnly());
  session->controller().toggleDone(0);
  clock.advance(5000);
  close(session);
  EXPECT_EQ(saves, 0);
  EXPECT_EQ(await(session->file("any")), "from the pack");
}

}  // namespace VELARO_FILE_SCOPE
}  // namespace velaro::app::notes
