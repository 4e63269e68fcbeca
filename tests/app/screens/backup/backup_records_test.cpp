// The backup records of an account and one backed-up chat, over a real
// application state: the rows as backups come and go, reading a chat back
// with its search, copying, and deleting.
#include <gtest/gtest.h>

#include "backup_fixture.h"
#include "model_signals.h"
#include "screens/backup/backup_records_model.h"
#include "screens/backup/backup_thread_model.h"

namespace velaro::app::testing {
namespace VELARO_FILE_SCOPE {

// Backs chats up from u1 into u2 through the application state, then opens the records page or a
// single chat's page on u2 and checks what they show. The records page follows the account while
// it is open, so rows go as backups are deleted elsewhere. A chat page loads its messages first,
// moving from "loading" to "loaded" or "failed", and the tests wait for that before reading its
// rows. Deletions ask through ui_, whose answer must be queued beforehand, and the page to go to
// next is read from the pane key.
class BackupRecords : public BackupPageTest {
 protected:
  // Backs the friend's chat and Amy's up into u2.
  void backUpTwoChats() {
    peer_->note = QStringLiteral("老同学");
    peer_->markChanged();
    add(account_, chat(), {.text = "Hello there"});
    add(account_, chat(), {.out = true, .text = "see you"});
    // This message has a file and no text, so it can be recognised and searched by its file name
    // alone.
    MediaInfo report;
    report.url = QStringLiteral("https://blobs.test/r");
    report.name = QStringLiteral("Q3-Report.PDF");
    add(account_, chat(), {.media = report});
    const ConversationPtr amy = chatWith(QStringLiteral("S-amy"), QStringLiteral("Amy"));
    add(account_, amy, {.text = "yo"});
    account_->note = QStringLiteral("工作");
    // Three messages of the friend's chat and one of Amy's make four.
    EXPECT_EQ(await(state().backupChats(account_, archive_, {chat(), amy})), 4);
  }

  // Needs at least one backup, as front() of an empty container is undefined. The reference does
  // not outlive the backup.
  const models::ChatBackup& backup() const { return archive_->backups.front(); }

  std::unique_ptr<BackupRecordsModel> openRecords() {
    return std::make_unique<BackupRecordsModel>(services(), archive_);
  }

  // Looks the chat up in the first backup by its key and gives null when it is not there.
  std::unique_ptr<BackupThreadModel> openThread(const QString& peer) {
    for (const models::BackupThread& thread : backup().threads) {
      if (thread.peer == peer) return std::make_unique<BackupThreadModel>(services(), archive_, backup().id, thread);
    }
    return nullptr;
  }

  // The texts of the bubbles shown, top row first.
  static QStringList shownTexts(const BackupThreadModel& page) {
    QStringList texts;
    for (const auto& row : page.messageList().rows()) {
      const models::Message& message = row.bubble->input().message;
      // Row 0 is the newest message and sits at the bottom, so prepending turns the rows into
      // reading order. A message with media is represented by its file name.
      texts.prepend(message.media() ? message.media()->name : message.text());
    }
    return texts;
  }
};

TEST_F(BackupRecords, AnAccountWithoutBackupsShowsTheEmptyText) {
  EXPECT_TRUE(openRecords()->empty());
}

TEST_F(BackupRecords, EachSourceHasAHeadingAndEachChatARowNamedByItsNote) {
  backUpTwoChats();
  const auto page = openRecords();
  EXPECT_FALSE(page->empty());
  EXPECT_EQ(column(page->rows(), BackupRowListModel::KindRole), (QStringList{"backup", "thread", "thread"}));
  // The heading joins the source's name with its note in brackets. A chat goes by the note of its
  // friend when there is one, and Amy, who has none, by her nickname.
  EXPECT_EQ(column(page->rows(), BackupRowListModel::TitleRole), (QStringList{"来自 u1 (工作)", "老同学", "Amy"}));
  EXPECT_EQ(column(page->rows(), BackupRowListModel::SubtitleRole), (QStringList{"", "3 条", "1 条"}));

  page->openThread(backup().id, QStringLiteral("S-amy"));
  EXPECT_EQ(paneKey(), (QStringList{"backup-thread", backup().id, "S-amy"}));
  page->back();
  EXPECT_EQ(paneKey(), (QStringList{"settings", "account"}));
}

TEST_F(BackupRecords, DeletingABackupAsksAndItsRowsGoAtOnce) {
  backUpTwoChats();
  // A copy, because the backup that owns the id is gone after the confirmed deletion.
  const QString id = backup().id;
  const auto page = openRecords();
  ModelSignals changes(*qobject_cast<QAbstractItemModel*>(page->rows()));
  // Covers both a dismissed question and an explicit refusal.
  for (const std::optional<bool> answer : {std::optional<bool>(), std::optional<bool>(false)}) {
    ui_.confirmAnswers = {answer};
    page->deleteBackup(id);
    EXPECT_EQ(archive_->backups.size(), 1u) << "not confirmed";
  }
  ui_.confirmAnswers = {true};
  page->deleteBackup(id);
  // Two declined questions and the confirmed one.
  ASSERT_EQ(ui_.confirms.size(), 3);
  EXPECT_EQ(ui_.confirms[2].content, QStringLiteral("删除来自 u1 的全部备份记录？删除后无法恢复。"));
  EXPECT_EQ(ui_.confirms[2].confirmLabel, QStringLiteral("删除"));
  EXPECT_TRUE(ui_.confirms[2].destructive);
  EXPECT_TRUE(archive_->backups.empty());
  // The heading and its two chats leave as one removal of rows 0 to 2, and the declined attempts
  // added no signal of their own.
  EXPECT_EQ(changes.take(), QStringList{"remove 0-2"});
  EXPECT_TRUE(page->empty());
}

TEST_F(BackupRecords, AChatReadsBackOnceNewestAtTheBottomAndTheSearchFiltersIt) {
  backUpTwoChats();
  // The accounts are read anew from the store, so the page has to bring back what was written.
  reloadAll();
  const auto page = openThread(QStringLiteral("S-peer"));
  EXPECT_EQ(page->title(), QStringLiteral("老同学"));
  ASSERT_TRUE(until([&] { return page->phase() != QStringLiteral("loading"); }));
  EXPECT_EQ(page->phase(), QStringLiteral("loaded"));
  EXPECT_EQ(shownTexts(*page), (QStringList{"Hello there", "see you", "Q3-Report.PDF"}));
  EXPECT_EQ(page->messageList().rows().front().bubble->input().message.media()->name, "Q3-Report.PDF")
      << "row 0 is the newest";

  ModelSignals changes(*qobject_cast<QAbstractItemModel*>(page->messages()));
  const struct {
    const char* search;
    QStringList shown;
    bool nothingFound;
  } cases[] = {
      {"REPORT", {"Q3-Report.PDF"}, false},
      {"  ", {"Hello there", "see you", "Q3-Report.PDF"}, false},
      {"hello", {"Hello there"}, false},
      {"nobody said this", {}, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.search);
    page->setSearch(QString::fromUtf8(c.search));
    EXPECT_EQ(shownTexts(*page), c.shown);
    EXPECT_EQ(page->nothingFound(), c.nothingFound);
  }
  // The filter inserts and removes rows instead of resetting the model.
  EXPECT_FALSE(changes.take().contains(QStringLiteral("reset")));

  // Later changes of the state do not reach a page already open.
  add(account_, chat(), {.text = "Hello again"});
  await(state().backupChats(account_, archive_, {chat()}));
  // "Hello again" would match this search too, so its absence shows that the page filters the
  // messages it loaded when it was opened.
  page->setSearch(QStringLiteral("hello"));
  EXPECT_EQ(shownTexts(*page), QStringList{"Hello there"});
}

TEST_F(BackupRecords, AChatWhoseLogCannotBeReadSaysSoAndCanStillBeDeleted) {
  const QStringList before = logFiles();
  backUpTwoChats();
  QStringList added = logFiles();
  // Leaves the log files that appeared while the chats were created and backed up, whichever of
  // them holds the backup.
  for (const QString& name : before) added.removeAll(name);
  ASSERT_EQ(added.size(), 4) << "the two chats' logs and the backup's";
  reloadAll();
  // Set after the reload, so that the state itself starts undisturbed and the fault meets the
  // page's own loading.
  for (const QString& name : added) files_.failReadsOf(QDir(store_->identityDir("m1")).filePath(name));
  const auto page = openThread(QStringLiteral("S-peer"));
  ASSERT_TRUE(until([&] { return page->phase() != QStringLiteral("loading"); }));
  EXPECT_EQ(page->phase(), QStringLiteral("failed"));
  EXPECT_TRUE(page->failureText().startsWith(QStringLiteral("无法打开："))) << page->failureText().toStdString();
  // A failed load is kept apart from a search without results, though both show no messages.
  EXPECT_FALSE(page->nothingFound());
  files_.heal();

  ui_.confirmAnswers = {true};
  // The page is still in its failed phase here; deleting does not depend on its messages having
  // been loaded.
  page->deleteThread();
  ASSERT_TRUE(until([&] { return !paneKey().isEmpty(); }));
  EXPECT_EQ(paneKey(), (QStringList{"backup-records", "u2"}));
  EXPECT_EQ(backup().threads.size(), 1) << "Amy's chat stays";
}

TEST_F(BackupRecords, OnlyAPlainTextOffersItsCopyMenu) {
  const GroupPtr club = std::make_shared<models::Group>(QStringLiteral("G1"), 0, QByteArray());
  club->name = QStringLiteral("Club");
  club->names.insertOrAssign(QStringLiteral("S-zed"), QStringLiteral("Zed"));
  archive_->groups.append(club);
  // Built by hand with its messages in memory, so this test depends on no log file.
  models::ChatBackup held{.id = QStringLiteral("B1"), .sourceUid = QStringLiteral("u1"), .sourceName = "u1"};
  const QList<models::Message> messages{
      models::Message({.id = "m1", .text = "copy me", .from = "S-zed"}),
      models::Message({.id = "m2", .text = "sealed", .sealed = QByteArray("box")}),
      models::Message({.id = "m3", .out = true}),
      models::Message({.id = "m4", .text = "who", .from = "S-who"}),
  };
  held.threads.append({.peer = QStringLiteral("g:G1"), .name = QStringLiteral("Club"), .count = 4, .messages = messages});
  archive_->backups.push_back(std::move(held));
  const auto page = openThread(QStringLiteral("g:G1"));
  ASSERT_TRUE(until([&] { return page->phase() == QStringLiteral("loaded"); }));
  // Gives the bubble with that message id or null. The cast is needed because both returns of the
  // lambda must have the same type.
  const auto bubbleOf = [&](const QString& id) {
    for (const auto& row : page->messageList().rows()) {
      if (row.key == id) return row.bubble;
    }
    return static_cast<MessageBubbleModel*>(nullptr);
  };
  // Zed's name comes from the names kept in the group of the receiving account; a sender found
  // nowhere gets the fallback text.
  EXPECT_EQ(bubbleOf("m1")->sender(), QStringLiteral("Zed"));
  EXPECT_EQ(bubbleOf("m4")->sender(), QStringLiteral("未知用户"));

  const struct {
    const char* id;
    bool menu;
  } cases[] = {{"m1", true}, {"m2", false}, {"m3", false}};
  // A sealed message offers no menu even though it has text here, and neither does m3, which has
  // no text to copy.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.id);
    ui_.menus.clear();
    bubbleOf(QString::fromUtf8(c.id))->menuAt(30, 40);
    ASSERT_EQ(ui_.menus.size(), c.menu ? 1 : 0);
    if (c.menu) {
      ASSERT_EQ(ui_.menus[0].second.size(), 1);
      EXPECT_EQ(ui_.menus[0].second[0].label, QStringLiteral("复制"));
      // The point is handed on to the menu unchanged.
      EXPECT_EQ(ui_.menus[0].first, QPointF(30, 40));
    }
  }
  // Picks the first entry, which is the copy action checked above.
  ui_.menuAnswers = {0};
  bubbleOf("m1")->menuAt(30, 40);
  EXPECT_EQ(clipboard_.contents, QStringLiteral("copy me"));
  EXPECT_EQ(ui_.snackTexts(), QList<QString>{"已复制"});
}

TEST_F(BackupRecords, DeletingTheLastChatOfABackupTakesItsHeadingAlong) {
  backUpTwoChats();
  // Stays open while the chats are deleted from their own pages, so its final state shows that it
  // follows the account.
  const auto records = openRecords();
  // Deleting Amy's chat leaves the backup with one thread, so the second round can still find
  // S-peer; that deletion is the one that removes the backup itself.
  for (const QString& peer : {QStringLiteral("S-amy"), QStringLiteral("S-peer")}) {
    SCOPED_TRACE(peer.toStdString());
    const auto page = openThread(peer);
    ui_.confirmAnswers = {false};
    page->deleteThread();
    EXPECT_TRUE(paneKey().isEmpty()) << "declined: the page stays";
    ui_.confirmAnswers = {true};
    page->deleteThread();
    ASSERT_TRUE(until([&] { return !paneKey().isEmpty(); }));
    EXPECT_EQ(ui_.confirms.last().content, QStringLiteral("删除这个会话的备份记录？删除后无法恢复。"));
    // Empties the pane again, as the next round takes an empty key to mean that the declined
    // deletion opened nothing.
    home_->close();
  }
  EXPECT_TRUE(archive_->backups.empty());
  EXPECT_TRUE(records->empty());
}

}  // namespace
}  // namespace velaro::app::testing
