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

namespace velaro::app::testing {
namespace VELARO_FILE_SCOPE {

class FavoriteScreens : public FavoritesTest, protected HomeScreen {
 protected:
  FavoriteScreens() : HomeScreen(1280, 800) {}

  // The home in the theme with its favorites section chosen; its model.
  QObject* showFavorites(bool dark) {
    if (!root.state()) {
      state().enterMaster(identity_);
      state().switchTo(account_);
      root.attach(state(), ui);
      root.setClock(clock_);
    }
    QObject* item = showHome(dark);
    if (!item) return nullptr;
    QObject* home = item->property("model").value<QObject*>();
    EXPECT_TRUE(QMetaObject::invokeMethod(home, "select", Q_ARG(QString, QStringLiteral("favorites"))));
    QCoreApplication::processEvents();
    return home;
  }
  void openPane(QObject* home, const QString& id) {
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
    EXPECT_NE(find("favorite-row-8"), nullptr) << "a row for each of the nine";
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

TEST_F(FavoriteScreens, TheNoteEditorWithEveryBlockKind) {
  addEveryKind();
  for (const bool dark : {false, true}) {
    QObject* home = showFavorites(dark);
    ASSERT_NE(home, nullptr);
    openPane(home, "fav-0");
    ASSERT_NE(find("note-editor"), nullptr);
    EXPECT_NE(find("note-tool-bold"), nullptr);
    QQuickItem* numbered = find("note-field-3");
    ASSERT_NE(numbered, nullptr);
    EXPECT_EQ(numbered->property("text").toString(), QStringLiteral("\u200b带相机"));
    EXPECT_NE(find("note-remove-picture-7"), nullptr);
    EXPECT_NE(find("note-remove-voice-8"), nullptr);
    save(QStringLiteral("home-note-editor"), dark);
    openPane(home, "new");
    EXPECT_TRUE(find("note-hint")->isVisible());
    save(QStringLiteral("home-note-new"), dark);
  }
}

// Enter at the end of a to-do line starts the next to-do, and the typing
// goes on there, line after line.
TEST_F(FavoriteScreens, TheCaretFollowsEachNewToDoLine) {
  addEveryKind();
  QObject* home = showFavorites(false);
  ASSERT_NE(home, nullptr);
  openPane(home, "fav-0");
  QQuickItem* last = find("note-field-6");
  ASSERT_NE(last, nullptr);
  (void)view.grabWindow();
  QTest::mouseClick(&view, Qt::LeftButton, {}, last->mapToScene({last->width() - 2, last->height() / 2}).toPoint());
  ASSERT_TRUE(last->hasActiveFocus());
  for (const char line : {'a', 'b'}) {
    QTest::keyClick(&view, Qt::Key_Return);
    QTest::keyClick(&view, line);
    for (int turn = 0; turn < 20; ++turn) QCoreApplication::processEvents();
  }
  for (const auto& [field, text] : {std::pair{"note-field-7", "a"}, std::pair{"note-field-8", "b"}}) {
    QQuickItem* made = find(QString::fromLatin1(field));
    ASSERT_NE(made, nullptr) << field;
    EXPECT_EQ(made->property("text").toString(), QStringLiteral("\u200b") + QString::fromLatin1(text)) << field;
  }
  EXPECT_TRUE(find("note-field-8")->hasActiveFocus());
}

TEST_F(FavoriteScreens, TheFavouritesPickerOfAChat) {
  addEveryKind();
  WindowChatSheets sheets(ui, [](const AccountPtr&) { return CardInfo{}; });
  for (const bool dark : {false, true}) {
    QQuickItem* layer = showDialogLayer(engine, view, dark);
    ASSERT_NE(layer, nullptr);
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
    EXPECT_FALSE(picking.take().has_value());
  }
}

}  // namespace VELARO_FILE_SCOPE
}  // namespace velaro::app::testing
