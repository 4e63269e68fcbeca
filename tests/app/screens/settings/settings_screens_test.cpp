// The settings list and its pages rendered offscreen, light and dark (the
// PNGs land in the build folder's screens/), and the clicks that reach them.
#include <gtest/gtest.h>

#include <QtTest/QTest>

#include "chat/emoji_catalog.h"
#include "chat/emoji_sheet.h"
#include "chat/emoji_sheet_item.h"
#include "dialog_layer_view.h"
#include "home_screen.h"
#include "runtime/detached.h"
#include "screens/composer/emoji_panel_model.h"
#include "screens/settings/text_size_dialog_model.h"
#include "settings_fixture.h"
#include "support/inked_pixels.h"
#include "support/spin_until.h"

namespace velaro::app::testing {
namespace VELARO_FILE_SCOPE {

// Joins two bases: the settings fixture supplies the identity, preferences, clock and dialogs, and
// the home screen supplies the window, QML engine and root. Tests that show the home call
// enterIdentity and attachRoot first, so that showSettings loads its QML over a root already
// filled.
class SettingsScreens : public SettingsTest, protected HomeScreen {
 protected:
  // The home in the settings section with the page of the key open.
  QObject* showSettings(bool dark, const QStringList& paneKey) {
    // The item's "model" property holds the home's model, which the methods below are called on. A
    // null return tells the caller that the home did not load, so callers assert on it before
    // looking for items.
    QObject* item = showHome(dark);
    if (!item) return nullptr;
    QObject* home = item->property("model").value<QObject*>();
    // The call goes by name at run time, so a renamed or re-typed method fails this expectation
    // and not the build. The section is selected before a page is opened; an empty key leaves just
    // the list showing.
    EXPECT_TRUE(QMetaObject::invokeMethod(home, "select", Q_ARG(QString, "settings")));
    if (!paneKey.isEmpty()) {
      EXPECT_TRUE(QMetaObject::invokeMethod(home, "open", Q_ARG(QStringList, paneKey)));
    }
    QCoreApplication::processEvents();
    return home;
  }

  void attachRoot() {
    // The clock is set after attaching, the order the last test here depends on. That test makes
    // these first two calls itself, to count timers between them.
    root.attach(state(), ui);
    root.setClock(clock_);
    root.setPreferences(preferences());
  }

  void click(const QString& objectName) {
    // A missing item ends only this helper, not the test that called it, so later expectations
    // still run and may fail as a consequence.
    QQuickItem* target = find(objectName);
    ASSERT_NE(target, nullptr) << objectName.toStdString();
    // The centre is mapped from the item's own coordinates to the window's, which the mouse event
    // needs. An item 40 by 20 whose corner stands at (100, 50) is pressed at (120, 60). Whatever
    // lies on top at that point gets the click first, as with a real pointer.
    const QPointF centre = target->mapToScene({target->width() / 2, target->height() / 2});
    QTest::mouseClick(&view, Qt::LeftButton, {}, centre.toPoint());
    QCoreApplication::processEvents();
  }
};

TEST_F(SettingsScreens, TheListAndItsPagesLightAndDark) {
  const AccountPtr account = enterIdentity(true);
  // Notes on both the account and the identity put Chinese text of the user's own into the saved
  // pictures.
  account->note = QStringLiteral("工作号");
  identity_->note = QStringLiteral("我的身份");
  attachRoot();
  struct Shot {
    const char* name;
    QStringList paneKey;
  };
  const Shot shots[] = {
      {"settings-lang", {"settings", "lang"}},
      {"settings-theme", {"settings", "theme"}},
      {"settings-notify", {"settings", "notify"}},
      {"settings-privacy", {"settings", "privacy-settings"}},
  };
  for (const Shot& shot : shots) {
    for (const bool dark : {false, true}) {
      SCOPED_TRACE(shot.name);
      ASSERT_NE(showSettings(dark, shot.paneKey), nullptr);
      ASSERT_NE(find("settings-list"), nullptr);
      // The second part of the key decides the kind of page: language and theme are a choice among
      // values, while notifications and privacy are sets of switches.
      EXPECT_NE(find(shot.paneKey[1] == "lang" || shot.paneKey[1] == "theme" ? "settings-choice-pane"
                                                                             : "settings-switch-pane"),
                nullptr);
      save(shot.name, dark);
    }
  }
}

// Every row's icon is drawn, each its own, in the secondary ink (the
// leave row's in the error colour), and the account's QR button in the
// primary colour, light and dark.
TEST_F(SettingsScreens, TheRowsIconsAreDrawnEachItsOwnLightAndDark) {
  enterIdentity(true);
  attachRoot();
  for (const bool dark : {false, true}) {
    SCOPED_TRACE(dark ? "dark" : "light");
    ASSERT_NE(showSettings(dark, {}), nullptr);
    const QObject& theme = AppTheme::of(engine);
    QQuickItem* list = find("settings-rows");
    ASSERT_NE(list, nullptr);
    auto* rows = list->property("model").value<QAbstractItemModel*>();
    ASSERT_NE(rows, nullptr);
    const QHash<int, QByteArray> roles = rows->roleNames();
    // Delegates know roles by name but data() wants their numbers, so the numbers are looked up
    // backwards from the names.
    const int keyRole = roles.key("key");
    const int kindRole = roles.key("kind");
    QStringList names;
    for (int at = 0; at < rows->rowCount(); ++at) {
      const QString key = rows->data(rows->index(at, 0), keyRole).toString();
      SCOPED_TRACE(key.toStdString());
      // A ListView makes delegates only near its visible part, so a row further down must be
      // scrolled in before find can see it. Contain moves the list no further than needed.
      QMetaObject::invokeMethod(list, "positionViewAtIndex", Q_ARG(int, at), Q_ARG(int, 4 /* ListView.Contain */));
      // Grabbed after the scroll, so that the picture and the icon's position agree.
      const QImage shot = view.grabWindow();
      const QString kind = rows->data(rows->index(at, 0), kindRole).toString();
      if (kind == "account") {
        QQuickItem* qr = find("settings-account-qr-icon");
        EXPECT_TRUE(velaro::testing::drawnIcon(shot, qr, 30));
        EXPECT_EQ(qr->property("color").value<QColor>(), theme.property("primary").value<QColor>());
      }
      // Rows of other kinds have no item icon to check; the account row has had its QR button
      // checked above.
      if (kind != "item") continue;
      QQuickItem* row = find("settings-" + key);
      ASSERT_NE(row, nullptr);
      // The icons share one object name, so the search is confined to this row.
      QQuickItem* icon = find("settings-item-icon", row);
      EXPECT_TRUE(velaro::testing::drawnIcon(shot, icon, 20));
      // The expectation above does not stop the test, so a missing icon is skipped here before its
      // properties are read.
      if (!icon) continue;
      EXPECT_EQ(icon->property("color").value<QColor>(),
                theme.property(key == "leave" ? "error" : "onSurfaceVariant").value<QColor>());
      names.append(icon->property("name").toString());
    }
    // The count is taken before duplicates go. With five rows of which two share an icon, five
    // would be compared with four and the test would fail.
    const qsizetype rowsWithIcons = names.size();
    names.removeDuplicates();
    EXPECT_EQ(names.size(), rowsWithIcons) << "one distinct icon a row";
  }
}

TEST_F(SettingsScreens, WithoutAnAccountTheListStillShows) {
  enterIdentity(false);
  attachRoot();
  for (const bool dark : {false, true}) {
    ASSERT_NE(showSettings(dark, {"settings", "privacy-settings"}), nullptr);
    // The item for a missing account exists but must stay hidden, since settings such as the
    // language work without one. The account row, by contrast, must not be made at all.
    EXPECT_EQ(find("no-account")->isVisible(), false);
    EXPECT_NE(find("settings-lang"), nullptr);
    EXPECT_EQ(find("settings-account"), nullptr);
    save("settings-no-account", dark);
  }
}

TEST_F(SettingsScreens, ClicksReachTheRowsTheQrButtonAndTheTextSizeDialog) {
  enterIdentity(true);
  attachRoot();
  QObject* home = showSettings(false, {});
  ASSERT_NE(home, nullptr);
  // The button lies inside the account row, so a click falling through to the row would open
  // another page and change the key checked next.
  click("settings-account-qr");
  EXPECT_EQ(home->property("paneKey").toStringList(), (QStringList{"settings", "qr"}))
      << "the QR button takes its click before the account row does";
  click("settings-theme");
  EXPECT_EQ(home->property("paneKey").toStringList(), (QStringList{"settings", "theme"}));
  click("choice-dark");
  EXPECT_EQ(display_.themeMode(), ThemeMode::dark);
  EXPECT_EQ(root.themeMode(), static_cast<int>(ThemeMode::dark)) << "the window's theme follows";

  click("settings-text-size");
  ASSERT_EQ(ui.dialogList()->rowCount(), 1);
  EXPECT_EQ(home->property("paneKey").toStringList(), (QStringList{"settings", "theme"}))
      << "the dialog row opens no page";
  // Closed as a user leaves it: one still open when the window goes never answers.
  ui.dialogList()->at(0)->dismiss();
  QCoreApplication::processEvents();
}

// Loads the application's root element from QML, with a root object of its own, so the path from
// preferences to theme is tried without the fixture's root or a home on screen.
TEST_F(SettingsScreens, TheWindowFollowsTheThemeModeAndTextSizeAtOnce) {
  QQmlComponent component(&engine);
  component.setData("import Sorvani.App\nAppRoot {}\n", QUrl());
  std::unique_ptr<QObject> window(component.create());
  ASSERT_NE(window, nullptr) << component.errorString().toStdString();
  auto* windowRoot = qobject_cast<ApplicationRoot*>(window->property("appRoot").value<QObject*>());
  ASSERT_NE(windowRoot, nullptr);
  windowRoot->setPreferences(preferences());
  AppTheme& theme = AppTheme::of(engine);
  struct Case {
    ThemeMode mode;
    TextSize size;
    bool dark;
  };
  // Each case changes both mode and size from the one before, so a theme that stopped following
  // would keep the old values and fail. The last returns to dark, to show that following works
  // both ways.
  const Case cases[] = {
      {ThemeMode::dark, TextSize::large, true},
      {ThemeMode::light, TextSize::small, false},
      {ThemeMode::dark, TextSize::standard, true},
  };
  for (const Case& c : cases) {
    display_.setThemeMode(c.mode);
    display_.setTextSize(c.size);
    // No events are processed between setting and checking: the theme has to change within the
    // setter's call, not on a later turn of the event loop.
    EXPECT_EQ(theme.dark(), c.dark);
    EXPECT_DOUBLE_EQ(theme.textScale(), scaleFactor(c.size));
  }
}

TEST_F(SettingsScreens, TheTextSizeDialogLightAndDark) {
  for (const bool dark : {false, true}) {
    ASSERT_NE(showDialogLayer(engine, view, dark), nullptr);
    auto* dialog = new TextSizeDialogModel(display_);
    // The host and dialog are passed as parameters and not captured. The lambda is a temporary,
    // gone once this statement ends, while the coroutine is still suspended in show; parameters
    // live in the coroutine's own frame, captures would not.
    startDetached([](WindowUiHost& host, TextSizeDialogModel* shown) -> QCoro::Task<void> {
      co_await host.show(shown);
    }(ui, dialog), QStringLiteral("the text size dialog"));
    QCoreApplication::processEvents();
    ASSERT_NE(find("text-size-dialog"), nullptr);
    QQuickItem* done = find("text-size-done");
    EXPECT_FALSE(done->isEnabled()) << "the size in force";
    save("settings-text-size-unchanged", dark);
    // The buttons stay where the pointer is while the preview grows.
    const QPointF doneAt = done->mapToScene({0, 0});
    // The preview's size differs from stop to stop, and the button's corner is compared in window
    // coordinates, so a shift of the whole dialog is caught too. The loop ends away from the size
    // in force, which is why the button is enabled afterwards.
    for (const int stop : {0, 2, 3}) {
      dialog->moveTo(stop);
      QCoreApplication::processEvents();
      EXPECT_EQ(done->mapToScene({0, 0}), doneAt) << "stop " << stop;
    }
    EXPECT_TRUE(done->isEnabled());
    save("settings-text-size", dark);
    // Closes the dialog before the next theme's round opens its own.
    dialog->cancel();
    QCoreApplication::processEvents();
  }
}

// Tests attach the root before they give it their clock: the first emoji
// page is still made in their virtual time, not two real seconds later.
TEST_F(SettingsScreens, TheFirstEmojiPageWaitsOnTheClockGivenAfterTheHomeShowed) {
  enterIdentity(true);
  root.attach(state(), ui);
  // Counted between attaching and handing over the clock, so that the difference below is the
  // preparation's timer alone.
  const int waiting = clock_.pendingTimers();
  root.setClock(clock_);
  EXPECT_EQ(clock_.pendingTimers(), waiting + 1) << "the preparation moved to the clock given";

  clock_.advance(2000);
  // Glyphs and side together pick out the prepared sheet, so both are worked out here from the
  // panel's own constants and the screen's pixel ratio. A different list or size would ask for
  // another sheet.
  const QStringList glyphs = EmojiPanelModel::emojiGlyphs(chat::emojiCategories().first().emojis());
  const int side = emojiSheetSide(EmojiSheetItem::kPanelEmojiSize, qGuiApp->devicePixelRatio());
  // Advancing the virtual clock only starts the preparation; the finished sheet is waited for in
  // real time.
  velaro::testing::spinUntil([&] { return !preparedEmojiSheet(glyphs, side).isNull(); });
}

}  // namespace
}  // namespace velaro::app::testing
