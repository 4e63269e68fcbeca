// Renders the home with each account page in its pane offscreen, light and
// dark, and saves the pictures as PNGs in the build folder (screens/). The
// recovery words are never revealed in a picture.
#include <gtest/gtest.h>

#include "chat_fixture.h"
#include "home_screen.h"
#include "move_out_shots.h"
#include "support/inked_pixels.h"
#include "ui/app_theme.h"

namespace velaro::app::testing {
namespace VELARO_FILE_SCOPE {

// Sets up names, a note and two blocked people, then gives each page a fresh home per theme.
// Checks on properties guard the content, while the saved pictures show the layout.
class AccountScreens : public ChatTest, protected HomeScreen {
 protected:
  AccountScreens() : HomeScreen(1300, 760) {
    identity_->note = QStringLiteral("我的身份");
    account_->nickname = QStringLiteral("小明");
    // Carries markup so that the picture reveals whether the note is drawn as plain text.
    account_->note = QStringLiteral("工作号 <b>不加粗</b>");
    peer_->nickname = QStringLiteral("周晓雨");
    peer_->markChanged();
    // Blocked under an old name, while the friend's nickname is a different one; the blacklist
    // page has to show the nickname.
    account_->blocked.insertOrAssign(peer_->sid, QStringLiteral("旧名字"));
    account_->blocked.insertOrAssign(QStringLiteral("S-stranger"), QStringLiteral("陌生人"));
    // The identity is entered and the account made current before the root is attached, so the
    // home finds them in place.
    state().enterMaster(identity_);
    state().switchTo(account_);
    root.attach(state(), ui);
    root.setClock(clock_);
  }

  // The page of the key in a fresh home of the theme.
  QObject* openPage(bool dark, const QString& page) {
    QObject* item = showHome(dark);
    // Passes the failure on as a null, which callers turn into a fatal assertion.
    if (!item) return nullptr;
    QObject* home = item->property("model").value<QObject*>();
    QMetaObject::invokeMethod(home, "select", Q_ARG(QString, QStringLiteral("settings")));
    // The extra parentheses around the list keep its comma from being read as one between macro
    // arguments.
    QMetaObject::invokeMethod(home, "open", Q_ARG(QStringList, (QStringList{"settings", page})));
    QCoreApplication::processEvents();
    return item;
  }

  // Taps an info row and lets the pushed page settle.
  void tap(const QString& row) {
    QQuickItem* item = find(row);
    // A fatal assertion in a helper leaves only the helper, not the test, so callers still check
    // that the pushed page is there.
    ASSERT_NE(item, nullptr) << row.toStdString();
    QMetaObject::invokeMethod(item, "tapped");
    QQuickItem* stack = find(QStringLiteral("account-pane"));
    ASSERT_NE(stack, nullptr);
    // The push's transition ends on its own.
    EXPECT_TRUE(until([&] { return !stack->property("busy").toBool(); }));
  }

  // The row's QR mark is the drawn QR icon in the row's ink, not the font's
  // square.
  void expectQrDrawn(const char* row) {
    SCOPED_TRACE(row);
    // Searched within the row, because other rows may hold a glyph of the same name.
    QQuickItem* icon = find(QStringLiteral("theme-glyph-shape"), find(row));
    ASSERT_NE(icon, nullptr);
    EXPECT_EQ(icon->property("name").toString(), "qr");
    EXPECT_EQ(icon->property("color").value<QColor>(), AppTheme::of(engine).property("onSurface").value<QColor>());
    // Looks at the grabbed pixels, since the properties could be right with nothing drawn.
    EXPECT_TRUE(velaro::testing::drawnIcon(view.grabWindow(), icon, 30));
  }
};

TEST_F(AccountScreens, TheAccountInformationAndItsBlacklist) {
  for (const bool dark : {false, true}) {
    ASSERT_NE(openPage(dark, QStringLiteral("account")), nullptr);
    QQuickItem* page = find("account-info");
    ASSERT_NE(page, nullptr);
    EXPECT_LE(page->width(), 720);
    EXPECT_EQ(find("account-nickname")->property("value").toString(), QStringLiteral("小明"));
    EXPECT_EQ(find("account-blacklist")->property("value").toString(), QStringLiteral("2人"));
    // Saved before the tap below, which pushes the blacklist over this page.
    save(QStringLiteral("account-info"), dark);
    expectQrDrawn("account-qr");
    tap(QStringLiteral("account-blacklist"));
    ASSERT_NE(find("blacklist"), nullptr);
    ASSERT_NE(find("blocked-" + peer_->sid), nullptr);
    EXPECT_EQ(find("blocked-" + peer_->sid)->property("title").toString(), QStringLiteral("周晓雨"));
    save(QStringLiteral("account-blacklist"), dark);
  }
}

TEST_F(AccountScreens, TheRecoveryWordsBeforeTheHoldAndWithoutKeptWords) {
  // Runs while no words are stored for the identity. The order of the two loops matters, as the
  // write between them is not undone.
  for (const bool dark : {false, true}) {
    ASSERT_NE(openPage(dark, QStringLiteral("mnemonic")), nullptr);
    ASSERT_NE(find("mnemonic-page"), nullptr);
    EXPECT_EQ(find("mnemonic-title")->property("text").toString(), QStringLiteral("我的身份"));
    EXPECT_EQ(find("mnemonic-caption")->property("text").toString(),
              QStringLiteral("这个身份是导入的，本机没有保存助记词"));
    EXPECT_FALSE(find("hold-to-reveal")->isVisible());
    save(QStringLiteral("account-mnemonic-none"), dark);
  }
  // Stores 24 words, one repeated 23 times and a different last one, under the identity's id. The
  // write is awaited so that the pages opened next find it.
  await(secrets_.write(QStringLiteral("mnemonic/") + identity_->id,
                       SecretBytes::copyOf(QByteArray("abandon ").repeated(23) + "art")));
  for (const bool dark : {false, true}) {
    ASSERT_NE(openPage(dark, QStringLiteral("mnemonic")), nullptr);
    EXPECT_TRUE(find("hold-to-reveal")->isVisible());
    EXPECT_FALSE(find("mnemonic-grid")->isVisible()) << "no word is drawn before the hold";
    save(QStringLiteral("account-mnemonic-hidden"), dark);
  }
}

TEST_F(AccountScreens, TheMovePages) {
  for (const bool dark : {false, true}) {
    ASSERT_NE(openPage(dark, QStringLiteral("move")), nullptr);
    ASSERT_NE(find("move-page"), nullptr);
    save(QStringLiteral("account-move"), dark);
    // Checked while the row is still in view, before the tap leads to the next page.
    expectQrDrawn("move-out");
    tap(QStringLiteral("move-in"));
    ASSERT_NE(find("move-in-page"), nullptr);
    save(QStringLiteral("account-move-in"), dark);
  }
}

TEST_F(AccountScreens, TheOldDevicesMovePageWaitingExpiredFailedAndDone) {
  ScriptedMoves moves(clock_);
  root.setMoves(moves);
  for (const MoveOutShot& shot : moveOutShots(moves, clock_)) {
    SCOPED_TRACE(shot.phase.toStdString());
    // Prepares the phase once for both themes, whereas after() runs for each theme, when the page
    // has been opened by the tap.
    shot.before();
    for (const bool dark : {false, true}) {
      ASSERT_NE(openPage(dark, QStringLiteral("move")), nullptr);
      tap(QStringLiteral("move-out"));
      shot.after();
      // Lets queued updates from after() reach the page before it is checked and saved.
      QCoreApplication::processEvents();
      expectMoveOutShown(shot, find(shot.shown), find(QStringLiteral("move-out-qr")));
      save(QStringLiteral("account-move-out-") + shot.phase, dark);
    }
  }
  EXPECT_EQ(moves.ended.size(), moves.starts - 2) << "every ticket was ended; the two failed starts had none";
}

}  // namespace
}  // namespace velaro::app::testing
