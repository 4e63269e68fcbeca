// Renders the favorites column with a favorite of every kind, a favorite's
// page, the note editor with every block kind and the favourites picker
// offscreen, light and dark, and saves the pictures as PNGs in the build
// folder (screens/).
#include <gtest/gtest.h>

#include <QTest>

#include "dialog_layer_view.h"
#include "favorites_fixture.h"
#include "home_screen.h"
#include "screens/composer/window_chat_sheets.h"
#include "screens/favorites/note_editor_model.h"
#include "support/log_capture.h"
#include "support/spin_until.h"
#include "ui/hold_gesture.h"

namespace velaro::app::testing {
namespace VELARO_FILE_SCOPE {

// Renders the fixture's account in a 1280x800 window. A test adds its favorites, calls
// showFavorites, then openPane, and looks items up by object name; those names are the contract
// between the tests and the QML.
class FavoriteScreens : public FavoritesTest, protected HomeScreen {
 protected:
  FavoriteScreens() : HomeScreen(1280, 800) {}

  // The home in the theme with its favorites section chosen; its model.
  QObject* showFavorites(bool dark) {
    // Done on the first call only: the light and dark rounds of a test share one attached state,
    // and just the theme changes.
    if (!root.state()) {
      state().enterMaster(identity_);
      state().switchTo(account_);
      root.attach(state(), ui);
      root.setClock(clock_);
    }
    QObject* item = showHome(dark);
    if (!item) return nullptr;
    // The home model is reached through the item's property and called by name, so a renamed
    // method fails here at run time and not in the compiler.
    QObject* home = item->property("model").value<QObject*>();
    EXPECT_TRUE(QMetaObject::invokeMethod(home, "select", Q_ARG(QString, QStringLiteral("favorites"))));
    // Lets the column be built before the caller looks for its rows.
    QCoreApplication::processEvents();
    return home;
  }
  // A failed ASSERT leaves only this helper, not the test, so callers check that the page they
  // expect is there. The id is a favorite's, or "new" for an empty note.
  void openPane(QObject* home, const QString& id) {
    // The parentheses around the list keep the preprocessor from splitting the macro's argument at
    // the comma inside the braces.
    ASSERT_TRUE(QMetaObject::invokeMethod(home, "open", Q_ARG(QStringList, (QStringList{"fav", id}))));
    QCoreApplication::processEvents();
  }
};

TEST_F(FavoriteScreens, TheColumnWithEveryKindAndAFavoritesPage) {
  addEveryKind();
  for (const bool dark : {false, true}) {
    QObject* home = showFavorites(dark);
    ASSERT_NE(home, nullptr);
    ASSERT_NE(find("favorites"), nullptr);
    // Rows count from 0, so the ninth favorite is row 8.
    EXPECT_NE(find("favorite-row-8"), nullptr) << "a row for each of the nine";
    // The ids follow addEveryKind's order: fav-3 is the picture, fav-8 the place and fav-2 the
    // link.
    openPane(home, "fav-3");
    QQuickItem* page = find("favorite-detail");
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->property("title").toString(), "图片");
    EXPECT_NE(find("favorite-detail-tile-0"), nullptr);
    save(QStringLiteral("home-favorites-picture"), dark);
    openPane(home, "fav-8");
    ASSERT_NE(find("favorite-detail-place"), nullptr);
    save(QStringLiteral("home-favorites-place"), dark);
    openPane(home, "fav-2");
    EXPECT_NE(find("favorite-detail-link-0"), nullptr);
    save(QStringLiteral("home-favorites-link"), dark);
  }
}

// On the phone a card held half a second opens its menu, the finger still
// down; lifting it then opens nothing.
TEST_F(FavoriteScreens, APhoneCardHeldHalfASecondOpensItsMenu) {
  addEveryKind();
  // Called for its setup: it enters the account and attaches the state before the phone's root is
  // shown.
  ASSERT_NE(showFavorites(false), nullptr);
  view.resize(390, 844);
  QObject* phone = showMobileRoot(false);
  ASSERT_NE(phone, nullptr);
  QObject* home = phone->property("homeModel").value<QObject*>()->property("home").value<QObject*>();
  ASSERT_TRUE(QMetaObject::invokeMethod(home, "open", Q_ARG(QStringList, QStringList{"favorites"})));
  // The card may take several turns of the event loop to appear, so the test waits for it before
  // measuring it.
  velaro::testing::spinUntil([&] { return find("fav-card-1") != nullptr; });
  QQuickItem* card = find("fav-card-1");
  ASSERT_NE(card, nullptr);
  // Counted before the press, so the check at the end sees just what the gesture added.
  const int shown = mobilePages().rowCount();
  const QPoint at = card->mapToScene({card->width() / 2, card->height() / 2}).toPoint();
  QTest::mousePress(&view, Qt::LeftButton, {}, at);
  // Stops one millisecond short of the hold time, where no menu may show yet; the single
  // millisecond below completes it. The clock is moved by hand, so the limit is tested exactly and
  // without waiting.
  uiClock.advance(HoldGesture::kHoldMs - 1);
  QCoreApplication::processEvents();
  EXPECT_EQ(find("desktop-menu"), nullptr);
  uiClock.advance(1);
  velaro::testing::spinUntil([&] { return find("desktop-menu") != nullptr; });
  // A release would normally count as a tap and open the favorite. After a hold the menu must
  // stay, with one page more than before and not two.
  QTest::mouseRelease(&view, Qt::LeftButton, {}, at);
  QCoreApplication::processEvents();
  EXPECT_NE(find("desktop-menu"), nullptr);
  EXPECT_EQ(mobilePages().rowCount(), shown + 1) << "the menu alone: no favorite opened";
  mobilePages().clear();
}

TEST_F(FavoriteScreens, TheNoteEditorWithEveryBlockKind) {
  addEveryKind();
  // Starts before the first rendering, so that warnings logged while the editor is being built are
  // caught as well.
  const velaro::testing::LogCapture log;
  for (const bool dark : {false, true}) {
    QObject* home = showFavorites(dark);
    ASSERT_NE(home, nullptr);
    openPane(home, "fav-0");
    ASSERT_NE(find("note-editor"), nullptr);
    EXPECT_NE(find("note-tool-bold"), nullptr);
    // Field names carry the block's index: 3 is the second numbered item. The text holds the
    // zero-width marker and the words, not the item's number.
    QQuickItem* numbered = find("note-field-3");
    ASSERT_NE(numbered, nullptr);
    EXPECT_EQ(numbered->property("text").toString(), QStringLiteral("\u200b带相机"));
    // Blocks 7 and 8 are the picture and the voice message, each with its own button to remove it.
    EXPECT_NE(find("note-remove-picture-7"), nullptr);
    EXPECT_NE(find("note-remove-voice-8"), nullptr);
    save(QStringLiteral("home-note-editor"), dark);
    openPane(home, "new");
    EXPECT_TRUE(find("note-hint")->isVisible());
    save(QStringLiteral("home-note-new"), dark);
  }
  // The QML engine only logs a binding loop and carries on, so without this check the pictures
  // could look right and the loop go unnoticed.
  const QStringList loops = log.lines().filter(QStringLiteral("Binding loop"));
  EXPECT_TRUE(loops.isEmpty()) << "the room under the blocks does not feed the content's height: "
                               << loops.join(QLatin1Char('\n')).toStdString();
}

// Enter at the end of a to-do line starts the next to-do, and the typing
// goes on there, line after line.
TEST_F(FavoriteScreens, TheCaretFollowsEachNewToDoLine) {
  addEveryKind();
  QObject* home = showFavorites(false);
  ASSERT_NE(home, nullptr);
  openPane(home, "fav-0");
  // Block 6 is the last to-do, right above the picture. The new lines take places 7 and 8 and push
  // the picture and the voice message down.
  QQuickItem* last = find("note-field-6");
  ASSERT_NE(last, nullptr);
  (void)view.grabWindow();
  // A click near the right edge lands behind the short text, which puts the caret at its end.
  QTest::mouseClick(&view, Qt::LeftButton, {}, last->mapToScene({last->width() - 2, last->height() / 2}).toPoint());
  ASSERT_TRUE(last->hasActiveFocus());
  // The second round works only if the first moved the focus: its Enter has to reach the line just
  // made, or "b" ends up elsewhere.
  for (const char line : {'a', 'b'}) {
    QTest::keyClick(&view, Qt::Key_Return);
    QTest::keyClick(&view, line);
    // The caret may move in work queued by the Enter, so several turns run before the next key.
    for (int turn = 0; turn < 20; ++turn) QCoreApplication::processEvents();
  }
  for (const auto& [field, text] : {std::pair{"note-field-7", "a"}, std::pair{"note-field-8", "b"}}) {
    QQuickItem* made = find(QString::fromLatin1(field));
    ASSERT_NE(made, nullptr) << field;
    EXPECT_EQ(made->property("text").toString(), QStringLiteral("\u200b") + QString::fromLatin1(text)) << field;
  }
  EXPECT_TRUE(find("note-field-8")->hasActiveFocus());
}

// Keys typed right after an Enter, delivered with it before anything the
// Enter queued (as a fast typist's are), go on in the new line, which comes
// into sight.
TEST_F(FavoriteScreens, KeysTypedRightAfterAnEnterGoOnInTheNewLine) {
  addEveryKind();
  models::NoteDoc lines;
  for (int i = 0; i < 40; ++i) {
    lines.blocks.append(
        models::NoteBlock::textBlock(models::NoteBlockType::p, QStringLiteral("行 %1").arg(i)));
  }
  // Added after the nine, so its id is fav-9.
  add({.kind = models::FavKind::note, .note = lines});
  QObject* home = showFavorites(false);
  ASSERT_NE(home, nullptr);
  // Only the lower edge is compared with the window's height, as new lines appear downwards.
  const auto inSight = [this](QQuickItem* field) {
    return field->mapToScene({0, field->height()}).y() <= view.height();
  };
  // Posted events wait in the queue in their order, so all four keys are there before the Enter is
  // handled and come ahead of whatever it queues. QTest::keyClick would deliver each key on its
  // own. Qt takes ownership of the posted events.
  const auto post = [this](int key, const QString& text) {
    QCoreApplication::postEvent(&view, new QKeyEvent(QEvent::KeyPress, key, Qt::NoModifier, text));
    QCoreApplication::postEvent(&view, new QKeyEvent(QEvent::KeyRelease, key, Qt::NoModifier, text));
  };
  // A new note's only line, a paragraph among others, the lowest line in sight of a long note.
  for (const QString& id : {QStringLiteral("new"), QStringLiteral("fav-0"), QStringLiteral("fav-9")}) {
    SCOPED_TRACE(id.toStdString());
    openPane(home, id);
    (void)view.grabWindow();
    int at = id == u"fav-0" ? 1 : 0;
    // The id is part of the loop's condition, so the loop runs for the long note alone. The last
    // match wins and leaves the lowest line still in sight.
    for (int i = 0; id == u"fav-9" && i < lines.blocks.size(); ++i) {
      QQuickItem* field = find(QStringLiteral("note-field-%1").arg(i));
      if (field && inSight(field)) at = i;
    }
    QQuickItem* field = find(QStringLiteral("note-field-%1").arg(at));
    ASSERT_NE(field, nullptr);
    QTest::mouseClick(&view, Qt::LeftButton, {},
                      field->mapToScene({field->width() - 2, field->height() / 2}).toPoint());
    ASSERT_TRUE(field->hasActiveFocus());
    // Makes sure the Enter comes at the end of the line: inside it, the rest of the text would
    // move down in front of the "r".
    QTest::keyClick(&view, Qt::Key_End);
    post(Qt::Key_Return, QStringLiteral("\r"));
    post(Qt::Key_R, QStringLiteral("r"));
    post(Qt::Key_Return, QStringLiteral("\r"));
    post(Qt::Key_S, QStringLiteral("s"));
    for (int turn = 0; turn < 20; ++turn) QCoreApplication::processEvents();
    // The text is read from the model, as the tree may still hold replaced rows under the same
    // names.
    auto* editor = find("note-editor")->property("model").value<NoteEditorModel*>();
    ASSERT_NE(editor, nullptr);
    // Both new lines have to exist before they are indexed: with the start at 0 the note needs at
    // least three rows.
    ASSERT_GT(editor->rows().size(), at + 2);
    EXPECT_EQ(editor->rows()[at + 1].field, QStringLiteral("\u200br"));
    EXPECT_EQ(editor->rows()[at + 2].field, QStringLiteral("\u200bs"));
    // The rows just replaced linger in the tree until deleted: the focus tells the new one.
    QQuickItem* typing = view.activeFocusItem();
    ASSERT_NE(typing, nullptr);
    EXPECT_EQ(typing->objectName(), QStringLiteral("note-field-%1").arg(at + 2));
    (void)view.grabWindow();
    // For the long note the two new lines start below the window's edge, so this holds only if the
    // pane has scrolled to the caret.
    EXPECT_TRUE(inSight(typing));
  }
}

// A new note takes the typing at once; a saved one waits for a tap.
TEST_F(FavoriteScreens, ANewNoteTakesTheTypingAsItOpens) {
  addEveryKind();
  QObject* home = showFavorites(false);
  ASSERT_NE(home, nullptr);
  openPane(home, "fav-0");
  for (int turn = 0; turn < 5; ++turn) QCoreApplication::processEvents();
  QQuickItem* focused = view.activeFocusItem();
  // Having no focused item at all is fine too, so the null case passes.
  EXPECT_FALSE(focused && focused->objectName().startsWith("note-field")) << "a saved note";
  openPane(home, "new");
  for (int turn = 0; turn < 5; ++turn) QCoreApplication::processEvents();
  // No click comes first: the key reaches the note only if opening it gave its field the focus.
  QTest::keyClick(&view, 'a');
  auto* editor = find("note-editor")->property("model").value<NoteEditorModel*>();
  ASSERT_NE(editor, nullptr);
  EXPECT_EQ(editor->rows()[0].field, QStringLiteral("\u200ba"));
}

// The tools never take the focus: the field keeps its caret and its
// selection, and "B" bolds what is selected there.
TEST_F(FavoriteScreens, TheBoldToolBoldsTheSelectionAndTheFieldKeepsTheCaret) {
  addEveryKind();
  QObject* home = showFavorites(false);
  ASSERT_NE(home, nullptr);
  openPane(home, "fav-0");
  QQuickItem* field = find("note-field-1");
  ASSERT_NE(field, nullptr);
  (void)view.grabWindow();
  QTest::mouseClick(&view, Qt::LeftButton, {},
                    field->mapToScene({field->width() - 2, field->height() / 2}).toPoint());
  ASSERT_TRUE(field->hasActiveFocus());
  // Sets the caret at the end, so the two steps left with Shift select exactly the last two
  // characters.
  QTest::keyClick(&view, Qt::Key_End);
  QTest::keyClick(&view, Qt::Key_Left, Qt::ShiftModifier);
  QTest::keyClick(&view, Qt::Key_Left, Qt::ShiftModifier);  // "火锅"
  click(find("note-tool-bold"));
  auto* editor = find("note-editor")->property("model").value<NoteEditorModel*>();
  ASSERT_NE(editor, nullptr);
  // Had the tool taken the focus and the selection been lost, "B" would have armed the bold for
  // the next text, as it does with an empty selection.
  EXPECT_FALSE(editor->pendingBold()) << "the bold waits for the next text instead";
  // The marker is at 0 and the ten characters at 1 to 10, so the last two run from 9 up to, not
  // including, 11.
  EXPECT_EQ(editor->rows()[1].bold, QVariantList{QVariantList({9, 11})});
  EXPECT_TRUE(field->hasActiveFocus());
  click(find("note-tool-todo"));
  EXPECT_EQ(editor->rows()[1].type, "todo");
  // End drops the selection first; otherwise the "x" would replace the two selected characters.
  QTest::keyClick(&view, Qt::Key_End);
  QTest::keyClick(&view, 'x');
  EXPECT_EQ(editor->rows()[1].field, QStringLiteral("\u200b先去爬山，再去吃火锅x"))
      << "the typing goes on in the field";
}

TEST_F(FavoriteScreens, TheFavouritesPickerOfAChat) {
  addEveryKind();
  WindowChatSheets sheets(ui, [](const AccountPtr&) { return CardInfo{}; });
  for (const bool dark : {false, true}) {
    QQuickItem* layer = showDialogLayer(engine, view, dark);
    ASSERT_NE(layer, nullptr);
    // The task waits for the user's choice, so it is held here while the picker is looked at and
    // then cancelled.
    velaro::testing::TaskOutcome<std::optional<QList<models::FavItem>>> picking(sheets.pickFavorites(account_));
    QCoreApplication::processEvents();
    QQuickItem* picker = find("desktop-picker");
    ASSERT_NE(picker, nullptr);
    save(QStringLiteral("favorites-picker"), dark);
    QObject* model = picker->property("model").value<QObject*>();
    ASSERT_NE(model, nullptr);
    ASSERT_TRUE(QMetaObject::invokeMethod(model, "cancel"));
    QCoreApplication::processEvents();
    ASSERT_TRUE(picking.done());
    // A cancelled pick gives no value at all, which a caller can tell from an empty list. It is
    // taken only after done() has confirmed the task ended.
    EXPECT_FALSE(picking.take().has_value());
  }
}

}  // namespace VELARO_FILE_SCOPE
}  // namespace velaro::app::testing
