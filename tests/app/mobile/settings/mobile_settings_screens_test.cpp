// The phone's settings pages rendered offscreen at 390 x 844, light and dark
// (the PNGs land in the build folder's screens/), and the taps that reach
// their rows, the switches and the identity note's edit page.
#include <gtest/gtest.h>

#include <QtTest/QTest>

#include "dialog_layer_view.h"
#include "home_screen.h"
#include "runtime/detached.h"
#include "screens/chat/chat_page_hooks.h"
#include "screens/settings/text_size_dialog_model.h"
#include "settings_fixture.h"
#include "support/inked_pixels.h"

namespace velaro::app::testing {
namespace VELARO_FILE_SCOPE {

// SettingsTest brings the identity, preferences and clock; HomeScreen loads the QML into a window.
// The showPage declared here hides the base's, so the base's has to be called as
// HomeScreen::showPage. depth() needs a showHome or showPage before it.
class MobileSettingsScreens : public SettingsTest, protected HomeScreen {
 protected:
  MobileSettingsScreens() : HomeScreen(390, 844) {}

  // The mobile root in the theme; its home's model.
  QObject* showHome(bool dark) {
    // Some tests load the page again, light and then dark. The root is attached on the first load
    // and kept for the later ones.
    if (!root.state()) {
      root.attach(state(), ui);
      root.setClock(clock_);
      root.setPreferences(preferences());
    }
    QObject* item = HomeScreen::showPage("import QtQuick\nimport Sorvani.App\nMobileRoot { dialogView: Component { DialogView {} } }\n", dark, rootForPhone());
    if (!item) return nullptr;
    QObject* mobileHome = item->property("homeModel").value<QObject*>();
    // Taken anew on each load, so that depth() reads the stack of the home now shown. The
    // static_cast checks nothing at run time: the property has to hold a MobilePageStack.
    pages_ = static_cast<MobilePageStack*>(mobileHome->property("pages").value<QObject*>());
    return mobileHome;
  }
  // The mobile root in the theme with the page of that key pushed.
  bool showPage(bool dark, const QStringList& key) {
    QObject* mobileHome = showHome(dark);
    if (!mobileHome) return false;
    QObject* home = mobileHome->property("home").value<QObject*>();
    // open is called by name through the meta-object, so its name and QStringList parameter must
    // match or invokeMethod returns false. EXPECT is used because gtest's ASSERT macros return
    // without a value and don't compile in a function returning bool.
    EXPECT_TRUE(QMetaObject::invokeMethod(home, "open", Q_ARG(QStringList, key)));
    QCoreApplication::processEvents();
    (void)view.grabWindow();  // a frame lays the cards' columns out before taps look for their rows
    return true;
  }
  // Clicks the named item at a point in its own coordinates; the default {-1, -1} means its
  // centre. If the item is missing, ASSERT leaves this helper only, and the test that called it
  // goes on.
  void tap(const QString& objectName, QPointF at = {-1, -1}) {
    QQuickItem* target = find(objectName);
    ASSERT_NE(target, nullptr) << objectName.toStdString();
    if (at.x() < 0) at = {target->width() / 2, target->height() / 2};
    QTest::mouseClick(&view, Qt::LeftButton, {}, target->mapToScene(at).toPoint());
    QCoreApplication::processEvents();
    (void)view.grabWindow();
  }
  // The page stack of the module the home's code lives in.
  int depth() const { return pages_->depth(); }

  MobilePageStack* pages_ = nullptr;
};

TEST_F(MobileSettingsScreens, TheSettingsPageAndItsPagesLightAndDark) {
  enterIdentity(true);
  identity_->note = QStringLiteral("我的身份");
  // key is the path to open and shown the object name that must then be visible. The three choice
  // pages share one object name, so the pictures tell them apart.
  struct Shot {
    const char* name;
    QStringList key;
    const char* shown;
  };
  const Shot shots[] = {
      {"mobile-settings", {"settings"}, "mobile-settings"},
      {"mobile-settings-lang", {"settings", "lang"}, "mobile-settings-choice"},
      {"mobile-settings-home-style", {"settings", "home-style"}, "mobile-settings-choice"},
      {"mobile-settings-theme", {"settings", "theme"}, "mobile-settings-choice"},
      {"mobile-settings-notifications", {"settings", "identity-notifications"}, "mobile-settings-switches"},
      {"mobile-settings-identity-note", {"settings", "identity-note"}, "note-edit-screen"},
  };
  for (const Shot& shot : shots) {
    for (const bool dark : {false, true}) {
      SCOPED_TRACE(shot.name);
      ASSERT_TRUE(showPage(dark, shot.key));
      QQuickItem* page = find(shot.shown);
      ASSERT_NE(page, nullptr);
      EXPECT_TRUE(page->isVisible());
      save(shot.name, dark);
    }
  }
}

// The rows' chevrons and the account's QR mark are drawn in the outline
// colour, light and dark.
TEST_F(MobileSettingsScreens, TheRowsChevronsAndTheQrMarkAreDrawn) {
  const AccountPtr account = enterIdentity(true);
  for (const bool dark : {false, true}) {
    SCOPED_TRACE(dark ? "dark" : "light");
    ASSERT_TRUE(showPage(dark, {"settings"}));
    QImage window = view.grabWindow();
    for (const char* row : {"settings-lang", "settings-tutorial"}) {
      SCOPED_TRACE(row);
      QQuickItem* chevron = find("settings-row-chevron", find(row));
      EXPECT_TRUE(velaro::testing::drawnIcon(window, chevron, 4));
    }
    ASSERT_TRUE(showPage(dark, {"account-info", account->keys.uid}));
    window = view.grabWindow();
    QQuickItem* qr = find("settings-row-extra-icon", find("account-qr"));
    EXPECT_TRUE(velaro::testing::drawnIcon(window, qr, 20));
    EXPECT_EQ(qr->property("name").toString(), "qr");
  }
}

TEST_F(MobileSettingsScreens, WithoutAnIdentityTheIdentityCardsAreGone) {
  ASSERT_TRUE(showPage(false, {"settings"}));
  // The page is required first: if nothing had loaded, the identity rows would be missing too and
  // the checks below would pass for the wrong reason.
  ASSERT_NE(find("mobile-settings"), nullptr);
  EXPECT_EQ(find("settings-identity-note"), nullptr);
  EXPECT_EQ(find("settings-card-leave"), nullptr) << "no 退出身份 card";
  ASSERT_NE(find("settings-version"), nullptr);
  EXPECT_EQ(find("settings-version")->property("text").toString(), QStringLiteral("版本 2.12.21"));
  save(QStringLiteral("mobile-settings-no-identity"), false);
}

TEST_F(MobileSettingsScreens, TapsReachTheRowsTheSwitchesAndTheChoices) {
  enterIdentity(true);
  ASSERT_TRUE(showPage(false, {"settings"}));
  ASSERT_EQ(depth(), 1);
  tap("identity-auto-accept-switch");
  EXPECT_TRUE(identity_->autoAcceptFriends) << "the switch itself";
  // A point near the row's left end, clear of the switch, so that the row itself handles the tap.
  tap("settings-identity-auto-accept", {40, 20});
  EXPECT_FALSE(identity_->autoAcceptFriends) << "a tap on the row turns it over";

  tap("settings-home-style");
  ASSERT_EQ(depth(), 2);
  ASSERT_NE(find("mobile-settings-choice"), nullptr);
  tap("choice-accountBar");
  EXPECT_EQ(display_.homeStyle(), HomeStyle::accountBar);
  EXPECT_EQ(depth(), 1) << "a choice closes its page";
  EXPECT_EQ(find("settings-home-style")->property("value").toString(), QStringLiteral("标签页"));
}

// The "标签页" style's bar: the current tab is joined to the page below,
// and a tab that becomes current slides into view, easing out over 250 ms.
TEST_F(MobileSettingsScreens, TheAccountBarsCurrentTabJoinsThePageAndSlidesIntoView) {
  const AccountPtr first = enterIdentity(true);
  // i runs from 2 to 7, so six accounts join the first and make the seven tabs needed below.
  for (int i = 2; i <= 7; ++i) addAccount(*identity_, QStringLiteral("account-%1").arg(i));
  display_.setHomeStyle(HomeStyle::accountBar);
  ASSERT_NE(showHome(false), nullptr);
  QTest::mouseMove(&view, QPoint(200, 400));  // no tooltip over the bar
  (void)view.grabWindow();
  QQuickItem* tabs = find("account-tabs");
  ASSERT_NE(tabs, nullptr);
  // Gives the item's place in the window at the moment of the call; after a scroll it has to be
  // called again.
  const auto rectOf = [&](QQuickItem* item) { return item->mapRectToScene(QRectF(0, 0, item->width(), item->height())); };

  // The shape: the body stands 7 in from each side, its foot flares out to
  // the sides in the page's colour, and the bar shows beside the body.
  {
    QQuickItem* current = find("account-tab-" + first->keys.uid);
    ASSERT_NE(current, nullptr);
    const QImage shot = view.grabWindow();
    const QRectF at = rectOf(current);
    const QColor page("#F2F3F5"), bar("#E4E6E9");
    // Offsets from the tab's top left corner. The points on the right mirror those on the left as
    // width - 1 - x: 3 pairs with width - 4, 6 with width - 7, 1 with width - 2. The body starts
    // at x = 7, so page colour at x = 6 in the last row can only be the flare, while five rows
    // higher the strip beside the body must still show the bar.
    const struct {
      qreal x, y;
      QColor color;
      const char* where;
    } points[] = {{3, at.height() / 2, bar, "beside the body, left"},
                  {at.width() - 4, at.height() / 2, bar, "beside the body, right"},
                  {at.width() / 2, 2, page, "the body's top"},
                  {8, 1, bar, "outside the top corner's round"},
                  {6, at.height() - 1, page, "the foot's flare, left"},
                  {at.width() - 7, at.height() - 1, page, "the foot's flare, right"},
                  {1, at.height() - 6, bar, "inside the flare's round, left"},
                  {at.width() - 2, at.height() - 6, bar, "inside the flare's round, right"},
                  {at.width() / 2, at.height() + 2, page, "the page below, joined"}};
    for (const auto& point : points) {
      // Scene positions serve directly as pixel positions, which holds at one device pixel per
      // unit. The colours must match exactly, so a point has to stay clear of blended edge pixels.
      const QColor seen = shot.pixelColor(int(at.left() + point.x), int(at.top() + point.y));
      EXPECT_EQ(seen.name().toStdString(), point.color.name().toStdString()) << point.where;
    }
    save(QStringLiteral("mobile-account-bar"), false);
  }

  // The first tab that does not fit wholly, tapped where it shows.
  const qreal viewRight = rectOf(tabs).right();
  QQuickItem* partly = nullptr;
  QString partlyUid;
  for (const AccountPtr& account : identity_->subs) {
    QQuickItem* tab = find("account-tab-" + account->keys.uid);
    // More than 10 of the tab must show, so that the click 5 in from its left edge lands inside
    // the bar. With the bar ending at 390, a tab from 350 to 440 qualifies and is clicked at 355;
    // one starting at 385 does not.
    if (tab && rectOf(tab).left() < viewRight - 10 && rectOf(tab).right() > viewRight) {
      partly = tab;
      partlyUid = account->keys.uid;
      break;
    }
  }
  ASSERT_NE(partly, nullptr) << "seven tabs overflow the bar";
  const qreal before = tabs->property("contentX").toReal();
  QTest::mouseClick(&view, Qt::LeftButton, {}, QPointF(rectOf(partly).left() + 5, rectOf(partly).center().y()).toPoint());
  // The account need not have switched when the click returns, so events are processed until it
  // has, for at most 5 seconds.
  ASSERT_TRUE(QTest::qWaitFor([&] { return state().current() && state().current()->keys.uid == partlyUid; }, 5000));
  QCoreApplication::processEvents();
  // The slide runs on uiClock, which has not been advanced since the tap, so a change here would
  // be a jump without animation.
  EXPECT_EQ(tabs->property("contentX").toReal(), before) << "no jump";
  uiClock.advance(125);
  const qreal halfway = tabs->property("contentX").toReal();
  // 125 + 145 = 270 ms, beyond the slide's 250, so the position read next is the final one.
  uiClock.advance(145);  // the first frame past 250 ms
  const qreal after = tabs->property("contentX").toReal();
  EXPECT_GT(after, before) << "scrolled toward the tab";
  // For a slide from 0 to 80, constant speed would give 40 at 125 ms; easing out has to be past 40
  // and still short of 80.
  EXPECT_GT(halfway, before + (after - before) / 2) << "easing out: more than half the way at half the time";
  EXPECT_LT(halfway, after);
  QQuickItem* now = find("account-tab-" + partlyUid);
  ASSERT_NE(now, nullptr);
  EXPECT_LE(rectOf(now).right(), viewRight + 0.5) << "wholly in view";
  uiClock.advance(100);
  EXPECT_EQ(tabs->property("contentX").toReal(), after) << "and it stays";
}

TEST_F(MobileSettingsScreens, TheIdentityNoteSavesOnSaveAndNotOnBack) {
  enterIdentity(true);
  identity_->note = QStringLiteral("旧");
  ASSERT_TRUE(showPage(false, {"settings"}));
  tap("settings-identity-note");
  ASSERT_NE(find("note-edit-screen"), nullptr);
  EXPECT_EQ(find("note-edit-counter")->property("text").toString(), QStringLiteral("1/20"));
  QQuickItem* field = find("note-edit-field");
  ASSERT_NE(field, nullptr);
  // The tap gives the field the focus. Key clicks are sent to the window and reach the item that
  // has it.
  tap("note-edit-field");
  QTest::keyClick(&view, 'x');
  EXPECT_EQ(field->property("text").toString(), QStringLiteral("旧x"));
  EXPECT_EQ(find("note-edit-counter")->property("text").toString(), QStringLiteral("2/20"));
  tap("mobile-back");
  EXPECT_EQ(identity_->note, QStringLiteral("旧")) << "leaving by back saves nothing";

  // The page opens with the stored note again: the result below is 旧y, without the x typed before
  // going back.
  tap("settings-identity-note");
  tap("note-edit-field");
  QTest::keyClick(&view, 'y');
  tap("note-edit-save");
  EXPECT_EQ(identity_->note, QStringLiteral("旧y"));
  EXPECT_EQ(depth(), 1) << "saving closes the page";
  EXPECT_EQ(find("settings-identity-note")->property("value").toString(), QStringLiteral("旧y"));
}

// The notification page and the one-line edit page, reached by taps, carry
// their titles in the middle of the bar, whatever sits at its ends.
TEST_F(MobileSettingsScreens, TheNotificationAndEditPagesCentreTheirTitles) {
  enterIdentity(true);
  for (const auto& [row, shown] : {std::pair{"settings-identity-notifications", "mobile-settings-switches"},
                                    std::pair{"settings-identity-note", "note-edit-screen"}}) {
    SCOPED_TRACE(row);
    // Loading the page again for each row puts the stack back to one page, so the tap must bring
    // it to two.
    ASSERT_TRUE(showPage(false, {"settings"}));
    tap(QString::fromLatin1(row));
    ASSERT_EQ(depth(), 2);
    QQuickItem* page = find(QString::fromLatin1(shown));
    ASSERT_NE(page, nullptr);
    QQuickItem* title = find(QStringLiteral("mobile-bar-title"), page);
    ASSERT_NE(title, nullptr);
    // Taken in window coordinates, because the title's own x is relative to its parent. A title
    // from 165 to 225 has its middle at 195, half of 390.
    const QPointF middle = title->mapToScene({title->width() / 2, title->height() / 2});
    EXPECT_NEAR(middle.x(), view.width() / 2.0, 1.0) << title->property("text").toString().toStdString();
  }
}

TEST_F(MobileSettingsScreens, TheTextSizeSheetAppliesOnlyOnDone) {
  for (const bool dark : {false, true}) {
    ASSERT_NE(showDialogLayer(engine, view, dark), nullptr);
    auto* sheet = new TextSizeDialogModel(display_);
    sheet->showAsSheet();
    // The host and the sheet are parameters and not captures: the lambda object is gone at the end
    // of the statement, while parameters live in the coroutine's frame as long as it is suspended.
    startDetached([](WindowUiHost& host, TextSizeDialogModel* shown) -> QCoro::Task<void> {
      co_await host.show(shown);
    }(ui, sheet), QStringLiteral("the text size sheet"));
    QCoreApplication::processEvents();
    (void)view.grabWindow();
    ASSERT_NE(find("text-size-sheet"), nullptr);
    // The button is enabled while the chosen size differs from the one in force; the taps below go
    // away from that size, back to it and away again.
    EXPECT_FALSE(find("text-size-done")->isEnabled()) << "nothing chosen yet";
    save(QStringLiteral("mobile-text-size-sheet"), dark);
    QQuickItem* slider = find("text-size-slider");
    tap("text-size-slider", {1, slider->height() - 20});
    EXPECT_EQ(sheet->value(), TextSize::small) << "a tap left of the first stop";
    EXPECT_TRUE(find("text-size-done")->isEnabled());
    // The stops lie between 14 in from the left and 14 in from the right, with standard a third of
    // the way along. On a slider 328 wide that is 14 + 300 / 3 = 114.
    tap("text-size-slider", {14 + (slider->width() - 28) / 3, slider->height() - 20});
    EXPECT_FALSE(find("text-size-done")->isEnabled()) << "back at the size in force";
    tap("text-size-slider", {slider->width() - 1, slider->height() - 20});
    EXPECT_EQ(display_.textSize(), TextSize::standard) << "not before 完成";
    tap("text-size-done");
    EXPECT_EQ(display_.textSize(), TextSize::extraLarge) << "a tap right of the last stop";
    // display_ is shared by both passes; left at extraLarge, it would give the dark pass another
    // size in force to start from.
    display_.setTextSize(TextSize::standard);
  }
}

// A title beside a value takes at most half the row; a switch's long
// title (English, German) has the line to itself and is shown whole.
TEST_F(MobileSettingsScreens, ALongTitleWithoutAValueIsShownWhole) {
  // Both rows have the same title and width; one ends in an item of a fixed width, the other in a
  // value. Beside the value the title gets at most 195 of the 390, which is too little for it.
  const QByteArray qml = R"(
import QtQuick
import Sorvani.App
Column {
    width: 390
    SettingsRow { objectName: "switch-row"; width: parent.width; title: "Accept friend requests automatically"; trailingElement: Item { implicitWidth: 52 } }
    SettingsRow { objectName: "value-row"; width: parent.width; title: "Accept friend requests automatically"; value: "On" }
}
)";
  ASSERT_NE(HomeScreen::showPage(qml, false, QVariantMap{}), nullptr);
  (void)view.grabWindow();
  for (const auto& [row, whole] : {std::pair{"switch-row", true}, std::pair{"value-row", false}}) {
    QQuickItem* title = find(QStringLiteral("settings-row-title"), find(QString::fromLatin1(row)));
    ASSERT_NE(title, nullptr) << row;
    EXPECT_EQ(!title->property("truncated").toBool(), whole) << row;
  }
}

}  // namespace VELARO_FILE_SCOPE
}  // namespace velaro::app::testing
