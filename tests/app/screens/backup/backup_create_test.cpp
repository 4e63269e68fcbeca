// The backup creation page over a real application state: its list states,
// the target and chat choices, and a backup run from the page, with the
// chat's messages moved into the other account.
#include <gtest/gtest.h>

#include "backup_fixture.h"
#include "model_signals.h"
#include "screens/backup/backup_create_model.h"

namespace velaro::app::testing {
namespace VELARO_FILE_SCOPE {

// Drives the page model through its methods and checks its lists, labels and run state, then what
// a confirmed run does to both accounts. The model works on the fixture's services, so answers
// queued in ui_, faults set in files_ and the pane of home_ all take effect on it. Answers and
// faults have to be in place before run(), which asks at once. The moving itself goes on after
// run() returns, so the tests wait for a snack or for changed accounts before looking at the
// outcome.
class BackupCreatePage : public BackupPageTest {
 protected:
  std::unique_ptr<BackupCreateModel> openPage() {
    return std::make_unique<BackupCreateModel>(services(), account_);
  }

  // Keeps the order of selected(), so comparisons check the sequence of the choices as well as
  // their content.
  static QStringList chosenChats(const BackupCreateModel& page) {
    QStringList keys;
    for (const ThreadPtr& chat : page.selected()) keys.append(chat->storeKey());
    return keys;
  }
};

TEST_F(BackupCreatePage, WhatShowsForTheAccountsAndChatsThereAre) {
  struct Case {
    const char* what;
    bool secondAccount;
    bool chat;
    bool hasTargets;
    bool hasChats;
  };
  const Case cases[] = {
      {"a single account", false, true, false, true},
      {"no chat to back up", true, false, true, false},
      {"a target and a chat", true, true, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    identity_->subs = c.secondAccount ? QList<AccountPtr>{account_, archive_} : QList<AccountPtr>{account_};
    // The account is shared by the rounds, so the chat of an earlier case has to go before this
    // one is set up.
    account_->conversations.clear();
    if (c.chat) add(account_, chat(), {.text = "hi"});
    const auto page = openPage();
    EXPECT_EQ(page->hasTargets(), c.hasTargets);
    EXPECT_EQ(page->hasChats(), c.hasChats);
    EXPECT_FALSE(page->canRun()) << "no target is chosen at first";
    // In the single-account case u2 is not among the targets, so choosing it leaves the page
    // unable to run.
    page->chooseTarget(QStringLiteral("u2"));
    EXPECT_EQ(page->canRun(), c.hasTargets && c.hasChats);
    EXPECT_EQ(page->runLabel(), QStringLiteral("备份"));
  }
}

TEST_F(BackupCreatePage, TargetsAreTheOtherAccountsAndOnlyTheChosenOneIsMarked) {
  addAccount(*identity_, QStringLiteral("u3"));
  const auto page = openPage();
  EXPECT_EQ(column(page->targets(), BackupRowListModel::KeyRole), (QStringList{"u2", "u3"}));
  // The fixture gives u2 a note, which becomes its subtitle; u3 has none and shows an empty one.
  EXPECT_EQ(column(page->targets(), BackupRowListModel::SubtitleRole), (QStringList{"归档", ""}));
  EXPECT_EQ(column(page->targets(), BackupRowListModel::ChosenRole), (QStringList{"false", "false"}));

  ModelSignals changes(*qobject_cast<QAbstractItemModel*>(page->targets()));
  page->chooseTarget(QStringLiteral("u3"));
  // With nothing chosen before, just the row of u3 changes. The next choice moves the mark, so it
  // reports both the row gaining it and the row losing it.
  EXPECT_EQ(changes.take(), QStringList{"change 1"});
  page->chooseTarget(QStringLiteral("u2"));
  EXPECT_EQ(changes.take(), (QStringList{"change 0", "change 1"}));
  // An account that is not in the list is ignored and the earlier choice of u2 stays marked.
  page->chooseTarget(QStringLiteral("u1"));
  EXPECT_EQ(column(page->targets(), BackupRowListModel::ChosenRole), (QStringList{"true", "false"}))
      << "the source itself is no target";
}

TEST_F(BackupCreatePage, EveryChatStartsChosenAndChosenAgainItGoesLast) {
  peer_->nickname = QStringLiteral("Bob");
  peer_->markChanged();
  const ConversationPtr amy = chatWith(QStringLiteral("S-amy"), QStringLiteral("Amy"));
  add(account_, chat(), {.text = "one"});
  add(account_, chat(), {.text = "two"});
  add(account_, amy, {.text = "hey"});
  const auto page = openPage();
  page->chooseTarget(QStringLiteral("u2"));
  // Amy is listed first although Bob's messages were added earlier.
  EXPECT_EQ(column(page->chats(), BackupRowListModel::TitleRole), (QStringList{"Amy", "Bob"}));
  EXPECT_EQ(column(page->chats(), BackupRowListModel::SubtitleRole), (QStringList{"1 条", "2 条"}));

  // The steps run in sequence on one page, each starting from the selection the one before it
  // left.
  struct Step {
    const char* what;
    std::function<void()> act;
    QStringList chosen;
    const char* label;
    bool canRun;
  };
  // A chat that is chosen again is appended: clicking Amy off leaves S-peer, and ticking her again
  // gives S-peer, S-amy. The label offers deselecting once both are chosen and selecting
  // otherwise. The target stays chosen throughout, so canRun turns false just for the empty
  // selection.
  const Step steps[] = {
      {"at first", [] {}, {"S-amy", "S-peer"}, "取消全选", true},
      {"the row of the first is clicked", [&] { page->toggleChat("S-amy"); }, {"S-peer"}, "全选", true},
      {"its box is ticked again", [&] { page->setChatChosen("S-amy", true); }, {"S-peer", "S-amy"}, "取消全选", true},
      {"ticking a chosen one changes nothing", [&] { page->setChatChosen("S-peer", true); }, {"S-peer", "S-amy"},
       "取消全选", true},
      {"deselect all", [&] { page->toggleAll(); }, {}, "全选", false},
      {"one box ticked", [&] { page->setChatChosen("S-peer", true); }, {"S-peer"}, "全选", true},
      {"select all adds the rest after it", [&] { page->toggleAll(); }, {"S-peer", "S-amy"}, "取消全选", true},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.what);
    step.act();
    EXPECT_EQ(chosenChats(*page), step.chosen);
    EXPECT_EQ(page->selectAllLabel(), QString::fromUtf8(step.label));
    EXPECT_EQ(page->canRun(), step.canRun);
  }
}

TEST_F(BackupCreatePage, ARunAsksThenMovesTheChatAndClosesThePage) {
  add(account_, chat(), {.text = "a"});
  add(account_, chat(), {.text = "b"});
  // A message with a burn time is left out of the backup, so two of the three are moved.
  add(account_, chat(), {.text = "gone soon", .burnTtl = 30});
  // Taken after the messages were added, so that the chat's own log is already counted and the one
  // extra file belongs to the backup.
  const QStringList logsBefore = logFiles();
  const auto page = openPage();
  page->chooseTarget(QStringLiteral("u2"));
  ui_.confirmAnswers = {true};
  page->run();
  ASSERT_EQ(ui_.confirms.size(), 1);
  EXPECT_EQ(ui_.confirms[0].title, QStringLiteral("备份到 u2？"));
  EXPECT_EQ(ui_.confirms[0].content,
            QStringLiteral("选中的聊天记录会移到 u2 的\"备份记录\"里，只能查看，不能回复；当前账号下不再显示这些记录。"
                           "好友关系和之后的新消息不受影响。"));
  EXPECT_EQ(ui_.confirms[0].confirmLabel, QStringLiteral("备份"));
  // run() has returned with the answer taken, but the move is still under way; the button text and
  // canRun() reflect that until the snack appears.
  EXPECT_TRUE(page->running());
  EXPECT_EQ(page->runLabel(), QStringLiteral("正在备份"));
  EXPECT_FALSE(page->canRun());
  ASSERT_TRUE(until([&] { return !ui_.snacks.isEmpty(); }));

  EXPECT_EQ(ui_.snackTexts(), QList<QString>{"已备份 2 条记录到 u2"});
  EXPECT_EQ(paneKey(), (QStringList{"settings", "account"})) << "back to the account page";
  ASSERT_EQ(archive_->backups.size(), 1u);
  EXPECT_EQ(archive_->backups.front().threads.first().count, 2);
  EXPECT_EQ(logFiles().size(), logsBefore.size() + 1) << "the backup's own log";
  // Reads the state back from the store, so the checks below hold for what was written and not
  // just for the objects in memory. It also replaces account_ and archive_, which is why the
  // backup is looked up again.
  reloadAll();
  QStringList left;
  for (const models::Message& message : chat()->messages()) left.append(message.text());
  EXPECT_EQ(left, QStringList{"gone soon"}) << "the source's log no longer holds what moved";
  ASSERT_EQ(archive_->backups.size(), 1u);
  // The messages of a backed-up chat are fetched through a task of the state, by backup id and the
  // chat's key.
  const QList<models::Message> moved =
      await(state().backupMessages(archive_, archive_->backups.front().id, QStringLiteral("S-peer")));
  ASSERT_EQ(moved.size(), 2);
  EXPECT_EQ(moved[1].text(), QStringLiteral("b"));
}

TEST_F(BackupCreatePage, AnUnansweredOrFailedRunKeepsThePageAndItsChoices) {
  add(account_, chat(), {.text = "a"});
  const struct {
    const char* what;
    std::optional<bool> answer;
    bool failWrite;
    QList<QString> snacks;  // the failure's own text follows "备份失败："
  } cases[] = {
      {"dismissed", std::nullopt, false, {}},
      {"cancelled", false, false, {}},
      {"the backup's log cannot be written", true, true, {"备份失败："}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // The scripted UI is shared by the cases, so snacks of an earlier round would spoil the count.
    ui_.snacks.clear();
    const auto page = openPage();
    page->chooseTarget(QStringLiteral("u2"));
    ui_.confirmAnswers = {c.answer};
    if (c.failWrite) files_.failWrite(1);
    page->run();
    // A declined question starts no work and shows no snack, so there is something to wait for in
    // the failing case alone.
    if (c.failWrite) {
      ASSERT_TRUE(until([&] { return !ui_.snacks.isEmpty(); }));
    }
    files_.heal();
    // Stops here on a wrong count, which also protects the access to the first snack below.
    ASSERT_EQ(ui_.snacks.size(), c.snacks.size());
    if (!c.snacks.isEmpty()) {
      EXPECT_TRUE(ui_.snacks[0].first.startsWith(c.snacks[0])) << ui_.snacks[0].first.toStdString();
      EXPECT_GT(ui_.snacks[0].first.size(), c.snacks[0].size()) << "with the failure's text";
    }
    EXPECT_FALSE(page->running());
    EXPECT_TRUE(page->canRun()) << "the button is enabled again";
    // A new page chooses the one chat there is; neither declining nor failing takes it out of the
    // selection.
    EXPECT_EQ(chosenChats(*page), QStringList{"S-peer"});
    EXPECT_TRUE(paneKey().isEmpty()) << "the page stays";
  }
}

// Being offered and being moved are decided separately: a sealed message is enough to list its
// chat, yet the run reports 0 records and the message stays in the source.
TEST_F(BackupCreatePage, AChatOfPinSealedMessagesIsOfferedButMovesNothing) {
  add(account_, chat(), {.sealed = QByteArray("box"), .pinHint = "hint"});
  const auto page = openPage();
  EXPECT_TRUE(page->hasChats());
  page->chooseTarget(QStringLiteral("u2"));
  ui_.confirmAnswers = {true};
  page->run();
  ASSERT_TRUE(until([&] { return !ui_.snacks.isEmpty(); }));
  EXPECT_EQ(ui_.snackTexts(), QList<QString>{"已备份 0 条记录到 u2"});
  EXPECT_EQ(chat()->messages().size(), 1);
}

TEST_F(BackupCreatePage, APageClosedDuringTheRunShowsNothing) {
  add(account_, chat(), {.text = "a"});
  auto page = openPage();
  page->chooseTarget(QStringLiteral("u2"));
  ui_.confirmAnswers = {true};
  page->run();
  // Destroys the model while its run is still going; the backup must finish without it.
  page.reset();
  // No snack will come to mark the end, so this waits for both halves of the move: the backup
  // exists in the target and the source chat is empty.
  ASSERT_TRUE(until([&] { return !archive_->backups.empty() && chat()->messages().isEmpty(); }));
  // Gives late work a chance to run, since a snack or a page change could otherwise come just
  // after the checks.
  settle();
  EXPECT_TRUE(ui_.snacks.isEmpty());
  EXPECT_TRUE(paneKey().isEmpty());
}

}  // namespace
}  // namespace velaro::app::testing
