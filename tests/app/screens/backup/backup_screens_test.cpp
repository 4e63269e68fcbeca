// Renders the home with each chat backup page in its pane offscreen, light
// and dark, and saves the pictures as PNGs in the build folder (screens/).
#include <gtest/gtest.h>

#include "backup_fixture.h"
#include "home_screen.h"

namespace velaro::app::testing {
namespace VELARO_FILE_SCOPE {

// Shows the home with a backup page open in its pane, saves a picture and looks up items by name
// to check what is visible. Each test fills the accounts first, then calls attach() to put the
// state behind the view, and then showPage() for one theme after the other. The model tests'
// fixture supplies the data, and the home screen helper supplies the window, the item lookup and
// the saving.
class BackupScreens : public BackupPageTest, protected HomeScreen {
 protected:
  BackupScreens() : HomeScreen(1400, 720) {
    peer_->nickname = QStringLiteral("周晓雨");
    peer_->markChanged();
  }

  void showPage(const QStringList& key, const QString& picture, bool dark) {
    QObject* item = showHome(dark);
    ASSERT_NE(item, nullptr);
    // The page is opened through the home model that the view itself uses. The call goes by method
    // name, so the assertion fails if there is no matching open().
    QObject* home = item->property("model").value<QObject*>();
    ASSERT_TRUE(QMetaObject::invokeMethod(home, "open", Q_ARG(QStringList, key)));
    // The new page is built and laid out while events are handled, so this comes before the
    // picture.
    QCoreApplication::processEvents();
    save(picture, dark);
  }

  void attach() {
    // The identity and its account are made current before the view is attached, so it starts out
    // on the account whose pages are opened.
    state().enterMaster(identity_);
    state().switchTo(account_);
    root.attach(state(), ui);
    root.setClock(clock_);
  }

  // An item that does not exist counts as not shown, just like a hidden one, so a page may either
  // leave it out or hide it.
  bool shown(const QString& name) {
    QQuickItem* item = find(name);
    return item && item->isVisible();
  }
};

TEST_F(BackupScreens, TheCreatePageWithItsTargetAndChats) {
  add(account_, chat(), {.text = "你好"});
  const ConversationPtr amy = chatWith(QStringLiteral("S-amy"), QStringLiteral("Amy <b>Lee</b>"));
  add(account_, amy, {.text = "hi"});
  attach();
  for (const bool dark : {false, true}) {
    showPage({"backup-create", "u1"}, QStringLiteral("home-backup-create"), dark);
    QQuickItem* page = find("backup-create");
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->width(), 720) << "a narrow page";
    EXPECT_TRUE(shown("backup-target-u2"));
    EXPECT_TRUE(shown("backup-chat-S-amy"));
    // The chats start chosen, so the button offers to deselect them.
    EXPECT_EQ(find("backup-select-all")->property("text").toString(), QStringLiteral("取消全选"));
    EXPECT_TRUE(shown("backup-run"));
    EXPECT_FALSE(find("backup-run")->isEnabled()) << "no target chosen yet";
    EXPECT_FALSE(shown("backup-create-empty"));
    const auto* box = find("backup-chat-check")->property("indicator").value<QQuickItem*>();
    ASSERT_NE(box, nullptr);
    // Compares in both directions: the box must be dark in the dark theme and light in the light
    // one.
    EXPECT_EQ(box->property("color").value<QColor>().lightness() < 128, dark) << "the check box follows the theme";
  }
}

TEST_F(BackupScreens, TheCreatePageOfASingleAccountShowsOnlyTheEmptyText) {
  // With the second account taken away there is no target left, although there is a chat that
  // could be backed up.
  identity_->subs = {account_};
  add(account_, chat(), {.text = "你好"});
  attach();
  for (const bool dark : {false, true}) {
    showPage({"backup-create", "u1"}, QStringLiteral("home-backup-create-alone"), dark);
    EXPECT_TRUE(shown("backup-create-empty"));
    EXPECT_FALSE(shown("backup-run")) << "no bottom bar";
    EXPECT_FALSE(shown("backup-chat-S-peer"));
  }
  // The smallest window: the text wraps inside the page.
  view.resize(800, 560);
  showPage({"backup-create", "u1"}, QStringLiteral("home-backup-create-alone-narrow"), false);
  QQuickItem* page = find("backup-create");
  QQuickItem* empty = find("backup-create-empty");
  ASSERT_NE(page, nullptr);
  ASSERT_NE(empty, nullptr);
  // The implicit width is what the text asks for; a line that did not wrap would ask for more than
  // the page has.
  EXPECT_LE(empty->implicitWidth(), page->width());
}

TEST_F(BackupScreens, TheRecordsAndABackedUpChat) {
  peer_->note = QStringLiteral("老同学");
  peer_->markChanged();
  add(account_, chat(), {.text = "周末一起去爬山吗？"});
  add(account_, chat(), {.out = true, .text = "好呀，几点出发"});
  add(account_, chat(), {.text = "<b>八点</b> 老地方"});
  account_->note = QStringLiteral("工作");
  await(state().backupChats(account_, archive_, {chat()}));
  attach();
  // The id is part of the item names below: the heading ends in it, and a chat's row adds a slash
  // and the chat's key.
  const QString id = archive_->backups.front().id;
  for (const bool dark : {false, true}) {
    showPage({"backup-records", "u2"}, QStringLiteral("home-backup-records"), dark);
    EXPECT_TRUE(shown("backup-heading-" + id));
    EXPECT_TRUE(shown("backup-thread-" + id + "/S-peer"));
    EXPECT_FALSE(shown("backup-records-empty"));

    showPage({"backup-thread", id, "S-peer"}, QStringLiteral("home-backup-thread"), dark);
    EXPECT_TRUE(shown("backup-messages"));
    EXPECT_FALSE(shown("backup-thread-loading"));
    // The backup was made in this run, so its messages are still in memory and the first id can be
    // read directly.
    EXPECT_NE(find("message-" + archive_->backups.front().threads.first().messages->first().id()), nullptr);
  }
}

TEST_F(BackupScreens, AnAccountWithoutBackupsAndASearchThatFindsNothing) {
  add(account_, chat(), {.text = "你好"});
  await(state().backupChats(account_, archive_, {chat()}));
  attach();
  const QString id = archive_->backups.front().id;
  for (const bool dark : {false, true}) {
    // u1 is the source of the backup and holds none itself, so its records page is the empty one.
    showPage({"backup-records", "u1"}, QStringLiteral("home-backup-records-empty"), dark);
    EXPECT_TRUE(shown("backup-records-empty"));

    showPage({"backup-thread", id, "S-peer"}, QStringLiteral("home-backup-thread-none-found"), dark);
    // The name is looked up inside the page's own search box, not in the whole window.
    QQuickItem* field = find("search-field", find("backup-search"));
    ASSERT_NE(field, nullptr);
    field->setProperty("text", QStringLiteral("没有这句"));
    QCoreApplication::processEvents();
    // The picture saved by showPage() under this name shows the unfiltered chat; saving again
    // after the search gives the one with the empty text.
    save(QStringLiteral("home-backup-thread-none-found"), dark);
    EXPECT_TRUE(shown("backup-thread-empty"));
    EXPECT_FALSE(shown("backup-messages"));
  }
}

}  // namespace
}  // namespace velaro::app::testing
