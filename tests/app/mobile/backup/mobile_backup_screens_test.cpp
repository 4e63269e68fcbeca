// The phone's chat backup pages rendered offscreen at 390 x 844, light and
// dark (the PNGs land in the build folder's screens/), and where a page goes
// when it ends: one page back, never a desktop pane's page pushed on top.
#include <gtest/gtest.h>

#include <QTest>

#include "backup_fixture.h"
#include "home_screen.h"
#include "screens/chat/chat_page_hooks.h"
#include "ui/hold_gesture.h"

namespace velaro::app::testing {
namespace VELARO_FILE_SCOPE {

// Drives the phone's backup pages with real clicks on a 390 x 844 view and checks them by object
// name. backUpTheChat() fills the archive where a test needs records, showPages() attaches the
// state once and opens the given keys, and tap() clicks and then settles the scene, so the next
// check reads a current frame. Where a page goes when it ends is read from the depth and keys of
// mobilePages(), which outlives one scene and is therefore emptied by the destructor.
class MobileBackupScreens : public BackupPageTest, protected HomeScreen {
 protected:
  MobileBackupScreens() : HomeScreen(390, 844) {
    peer_->nickname = QStringLiteral("周晓雨");
    peer_->markChanged();
  }
  // Runs before the base classes are torn down, so the stack is emptied while the view, state and
  // clock still exist.
  ~MobileBackupScreens() override { mobilePages().clear(); }

  // The mobile root in the theme with the pages of these keys pushed.
  void showPages(bool dark, const QList<QStringList>& keys) {
    // Done on the first call of a test only. Later calls find the state attached and just build
    // the scene again, so the dark pass sees the same accounts and archive as the light one.
    if (!root.state()) {
      state().enterMaster(identity_);
      state().switchTo(account_);
      root.attach(state(), ui);
      root.setClock(clock_);
    }
    // The dialog layer sits at z 10 above the pages because the tests click confirm-ok in it.
    QObject* item = HomeScreen::showPage("import QtQuick\nimport Sorvani.App\nMobileRoot {\n"
                                         "  dialogView: Component { DialogView {} }\n"
                                         "  DialogLayer { anchors.fill: parent; z: 10 }\n}\n",
                                         dark, rootForPhone());
    ASSERT_NE(item, nullptr);
    QObject* home = item->property("homeModel").value<QObject*>()->property("home").value<QObject*>();
    // Opened in list order, so the last key ends on top.
    for (const QStringList& key : keys) ASSERT_TRUE(QMetaObject::invokeMethod(home, "open", Q_ARG(QStringList, key)));
    settle();
  }
  // Advancing by 0 runs what is already due without moving time. Grabbing the window forces a
  // frame to be drawn; the picture itself is dropped.
  void settle() {
    clock_.advance(0);
    QCoreApplication::processEvents();
    (void)view.grabWindow();
  }
  void tap(const QString& objectName) {
    QQuickItem* target = find(objectName);
    ASSERT_NE(target, nullptr) << objectName.toStdString();
    ASSERT_TRUE(target->isVisible()) << objectName.toStdString();
    // Clicks the middle of the item in scene coordinates: a 390 x 40 row whose top is at y 100 is
    // hit at (195, 120). The click goes through the window, so an item lying on top would take it.
    QTest::mouseClick(&view, Qt::LeftButton, {}, target->mapToScene({target->width() / 2, target->height() / 2}).toPoint());
    settle();
  }
  // False for a missing item as well as a hidden one, so EXPECT_FALSE(shown(...)) accepts either.
  bool shown(const QString& name) {
    QQuickItem* item = find(name);
    return item && item->isVisible();
  }
  void backUpTheChat() {
    add(account_, chat(), {.text = "周末一起去爬山吗？"});
    add(account_, chat(), {.out = true, .text = "好呀，几点出发"});
    // Awaited to the end because callers read archive_->backups.front() straight away.
    await(state().backupChats(account_, archive_, {chat()}));
  }
};

TEST_F(MobileBackupScreens, TheCreatePageLightAndDarkAndAlone) {
  add(account_, chat(), {.text = "你好"});
  const ConversationPtr amy = chatWith(QStringLiteral("S-amy"), QStringLiteral("Amy <b>Lee</b>"));
  add(account_, amy, {.text = "hi"});
  for (const bool dark : {false, true}) {
    showPages(dark, {{"backup-create", "u1"}});
    ASSERT_TRUE(shown("mobile-backup-create"));
    EXPECT_EQ(find("mobile-backup-create")->width(), 390);
    EXPECT_TRUE(shown("backup-target-u2"));
    EXPECT_TRUE(shown("backup-chat-S-amy"));
    // The label offers to clear the choice, which shows that every chat starts out chosen. Only
    // the target is missing for the run button.
    EXPECT_EQ(find("backup-select-all")->property("text").toString(), QStringLiteral("取消全选"));
    EXPECT_FALSE(find("backup-run")->isEnabled()) << "no target chosen yet";
    save(QStringLiteral("mobile-backup-create"), dark);
  }
  tap("backup-target-u2");
  EXPECT_TRUE(find("backup-run")->isEnabled());
  tap("backup-select-all");
  EXPECT_FALSE(find("backup-run")->isEnabled()) << "nothing chosen";
  EXPECT_EQ(find("backup-select-all")->property("text").toString(), QStringLiteral("全选"));
  tap("backup-chat-S-amy");
  EXPECT_TRUE(find("backup-run")->isEnabled());

  // With account_ as the only one left there is no other account to back up to, so the page shows
  // its empty state and no run button.
  identity_->subs = {account_};
  for (const bool dark : {false, true}) {
    showPages(dark, {{"backup-create", "u1"}});
    EXPECT_TRUE(shown("backup-create-empty"));
    EXPECT_FALSE(shown("backup-run"));
    EXPECT_LE(find("backup-create-empty")->width(), 390);
    save(QStringLiteral("mobile-backup-create-alone"), dark);
  }
}

TEST_F(MobileBackupScreens, ABackupMadeClosesTheCreatePage) {
  add(account_, chat(), {.text = "你好"});
  // The account page lies underneath so that closing the create page has somewhere to return to.
  showPages(false, {{"account-info", "u1"}, {"backup-create", "u1"}});
  ASSERT_EQ(mobilePages().depth(), 2);
  tap("backup-target-u2");
  tap("backup-run");
  tap("confirm-ok");
  // Waits for any change from 2, not for 1: a page wrongly pushed would give 3, end the wait at
  // once and fail on the next line with its message.
  ASSERT_TRUE(until([&] { return mobilePages().depth() != 2; }));
  ASSERT_EQ(mobilePages().depth(), 1) << "back to the account page, none pushed";
  EXPECT_FALSE(archive_->backups.empty());
  EXPECT_EQ(mobilePages().keys().first().first(), "account-info");
}

TEST_F(MobileBackupScreens, TheRecordsAndABackedUpChatLightAndDark) {
  backUpTheChat();
  const QString id = archive_->backups.front().id;
  for (const bool dark : {false, true}) {
    showPages(dark, {{"backup-records", "u2"}});
    EXPECT_TRUE(shown("backup-heading-" + id));
    EXPECT_TRUE(shown("backup-thread-" + id + "/S-peer"));
    EXPECT_FALSE(shown("backup-records-empty"));
    save(QStringLiteral("mobile-backup-records"), dark);
    tap("backup-thread-" + id + "/S-peer");
    ASSERT_TRUE(shown("mobile-backup-thread")) << "the row opens the chat";
    EXPECT_TRUE(shown("backup-messages"));
    EXPECT_EQ(find("mobile-bar-title", find("mobile-backup-thread"))->property("text").toString(),
              QStringLiteral("周晓雨"));
    save(QStringLiteral("mobile-backup-thread"), dark);
    // The tap pushed the chat over the records. Emptying the stack lets the next pass start from
    // the records alone.
    mobilePages().clear();
  }
  showPages(false, {{"backup-thread", id, "S-peer"}});
  const QString first = archive_->backups.front().threads.first().messages->first().id();
  // Held over its text, which takes the press itself.
  QQuickItem* text = find("bubble-selection", find("message-" + first));
  ASSERT_NE(text, nullptr);
  const QPoint at = text->mapToScene({text->width() / 2, text->height() / 2}).toPoint();
  QTest::mousePress(&view, Qt::LeftButton, {}, at);
  // The hold is timed by uiClock, so no real waiting is needed: one millisecond short of kHoldMs
  // must show no menu, and the last one completes the hold.
  uiClock.advance(HoldGesture::kHoldMs - 1);
  EXPECT_EQ(find("menu-entry-0"), nullptr) << "not yet";
  uiClock.advance(1);
  QTest::mouseRelease(&view, Qt::LeftButton, {}, at);
  settle();
  ASSERT_NE(find("menu-entry-0"), nullptr) << "a long press offers the copy";
  EXPECT_TRUE(find("menu-entry-0")->isVisible());
  for (const bool dark : {false, true}) {
    // The backup is listed under u2, so the records of u1 are empty although the archive is not.
    showPages(dark, {{"backup-records", "u1"}});
    EXPECT_TRUE(shown("backup-records-empty"));
    save(QStringLiteral("mobile-backup-records-empty"), dark);
  }
}

TEST_F(MobileBackupScreens, DeletingTheChatGoesBackToTheRecordsWithoutIt) {
  backUpTheChat();
  const QString id = archive_->backups.front().id;
  showPages(false, {{"backup-records", "u2"}, {"backup-thread", id, "S-peer"}});
  ASSERT_EQ(mobilePages().depth(), 2);
  tap("backup-thread-delete");
  tap("confirm-ok");
  // The deletion finishes later than the tap, so the archive is awaited first and the pages are
  // settled after it.
  ASSERT_TRUE(until([&] { return archive_->backups.empty(); }));
  settle();
  ASSERT_EQ(mobilePages().depth(), 1) << "one page back, no records page pushed";
  EXPECT_TRUE(shown("backup-records-empty")) << "the last chat took its backup along";
}

}  // namespace
}  // namespace velaro::app::testing
