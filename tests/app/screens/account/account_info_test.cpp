// The account information and blacklist pages over a real application
// state: what their rows show, the nickname and note editors, closing and
// deleting the account, and unblocking.
#include <gtest/gtest.h>

#include <vector>

#include "account_page_test.h"
#include "model_signals.h"
#include "runtime/pending.h"
#include "screens/account/account_info_model.h"
#include "screens/account/blacklist_list_model.h"

namespace velaro::app::testing {
namespace VELARO_FILE_SCOPE {

class AccountInfo : public AccountPageTest {
 protected:
  // The pane is open before each test begins, so an empty pane key later proves that something
  // cleared it.
  AccountInfo() {
    peer_->connected = true;
    peer_->nickname = QStringLiteral("Bob");
    peer_->markChanged();
    home_.open({QStringLiteral("settings"), QStringLiteral("account")});
  }

  std::unique_ptr<AccountInfoModel> openPage() { return std::make_unique<AccountInfoModel>(services(), account_); }
  // Writes straight into the blocked map instead of going through state().block(), so tests call
  // it before they open the page that reads it. A repeated sid replaces the name and adds no
  // entry.
  void block(const QString& sid, const QString& name) { account_->blocked.insertOrAssign(sid, name); }
  // Makes one thread per number and sets nothing but its count, so a total shown on the page can
  // only come from these counts.
  static models::ChatBackup backupOf(const std::vector<std::int64_t>& counts) {
    models::ChatBackup backup;
    for (const std::int64_t count : counts) {
      models::BackupThread thread;
      thread.count = count;
      backup.threads.append(std::move(thread));
    }
    return backup;
  }
};

TEST_F(AccountInfo, RowsShowTheAccountsValuesAndNothingForEmptyCounts) {
  struct Case {
    const char* what;
    QString nickname;
    QString note;
    int blocked;
    std::vector<std::vector<std::int64_t>> backups;  // lists that own their counts
    QString nicknameValue;
    QString noteValue;
    QString blacklistValue;
    QString backupValue;
  };
  const QString unset = QStringLiteral("未设置");
  // The lists {2, 5} and {4} are two backups with three threads, and the row adds them all up to
  // 11. A backup whose only thread counts 0 shows the same empty value as having no backup.
  const Case cases[] = {
      {"a fresh account", {}, {}, 0, {}, unset, unset, {}, {}},
      {"nickname and note set", "小明", "工作号", 0, {}, "小明", "工作号", {}, {}},
      {"three blocked", {}, {}, 3, {}, unset, unset, "3人", {}},
      {"backups counted over every thread", {}, {}, 1, {{2, 5}, {4}}, unset, unset, "1人", "11条"},
      {"backups that hold no message", {}, {}, 0, {{0}}, unset, unset, {}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    account_->nickname = c.nickname;
    account_->note = c.note;
    // The account is shared by all cases, so the blocked map and the backups are emptied before
    // each one is set up.
    account_->blocked = {};
    // Each entry needs its own sid, or the later ones would overwrite the first and the count
    // would stay at 1.
    for (int i = 0; i < c.blocked; ++i) block(QStringLiteral("S-b%1").arg(i), QStringLiteral("b%1").arg(i));
    account_->backups.clear();
    for (const auto& counts : c.backups) account_->backups.push_back(backupOf(counts));
    const auto page = openPage();
    EXPECT_EQ(page->username(), account_->username());
    EXPECT_EQ(page->nicknameValue(), c.nicknameValue);
    EXPECT_EQ(page->noteValue(), c.noteValue);
    EXPECT_EQ(page->blacklistValue(), c.blacklistValue);
    EXPECT_EQ(page->backupValue(), c.backupValue);
  }
  account_->favorites.clear();
  EXPECT_EQ(openPage()->favoritesValue(), QString()) << "no value at 0";
  account_->favorites.resize(2);
  EXPECT_EQ(openPage()->favoritesValue(), "2条");
}

TEST_F(AccountInfo, TheLinkRowsOpenTheirPagesForThisAccount) {
  const auto page = openPage();
  // The backup pages carry the account's uid in their key; the QR page is opened under the
  // settings without one.
  const QString uid = account_->keys.uid;
  page->openBackupCreate();
  EXPECT_EQ(home_.paneKey().parts, QStringList({"backup-create", uid}));
  page->openBackupRecords();
  EXPECT_EQ(home_.paneKey().parts, QStringList({"backup-records", uid}));
  page->openQr();
  EXPECT_EQ(home_.paneKey().parts, QStringList({"settings", "qr"}));
}

TEST_F(AccountInfo, TheNicknameIsNormalisedAndOnlyAChangeTellsTheFriends) {
  struct Case {
    const char* what;
    std::optional<QString> answer;  // nullopt: cancelled
    QString stored;
    bool friendsTold;
  };
  // Has 25 characters, so left(20) drops the last five. Each is a single UTF-16 unit, which makes
  // QString's count equal to the characters seen.
  const QString twentyFive = QStringLiteral("一二三四五六七八九十一二三四五六七八九十一二三四五");
  const Case cases[] = {
      {"a new name", QStringLiteral("新名字"), QStringLiteral("新名字"), true},
      {"longer than 20 characters", twentyFive, twentyFive.left(20), true},
      {"only spaces removes it", QStringLiteral("   "), QString(), true},
      {"the same name", QStringLiteral("老名字"), QStringLiteral("老名字"), false},
      {"cancelled", std::nullopt, QStringLiteral("老名字"), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    account_->nickname = QStringLiteral("老名字");
    // Cleared in each round, or a mark left by an earlier case would pass for this one's.
    account_->profileUnsent = {};
    ui_.textAnswers = {c.answer};
    const auto page = openPage();
    await(page->editNicknameTask());
    EXPECT_EQ(account_->nickname, c.stored);
    // The friend is marked as still to be told whenever the stored name differs from the old one.
    // Shortening and removing the name count as changes; confirming the same name does not.
    EXPECT_EQ(account_->profileUnsent.contains(peer_->sid), c.friendsTold);
  }
  // The last round was the cancelled one. Its request still shows the old name as the initial text
  // because each round puts that name back first.
  const TextDialogRequest& asked = ui_.texts.back();
  EXPECT_EQ(asked.title, QStringLiteral("昵称"));
  EXPECT_EQ(asked.initial, QStringLiteral("老名字"));
  EXPECT_EQ(asked.hint, QStringLiteral("好友看到的名字，不设置时显示用户名"));
}

TEST_F(AccountInfo, TheNoteIsTrimmedKeptOnThisDeviceAndShownUnsetWhenBlank) {
  struct Case {
    const char* what;
    std::optional<QString> answer;
    QString stored;
    QString shown;
  };
  // A blank answer erases the note, whereas nullopt leaves it as it was; the two must not be
  // treated alike.
  const Case cases[] = {
      {"a note", QStringLiteral("  工作号 "), QStringLiteral("工作号"), QStringLiteral("工作号")},
      {"spaces only", QStringLiteral("   "), QString(), QStringLiteral("未设置")},
      {"cancelled", std::nullopt, QStringLiteral("旧备注"), QStringLiteral("旧备注")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    account_->note = QStringLiteral("旧备注");
    account_->profileUnsent = {};
    ui_.textAnswers = {c.answer};
    const auto page = openPage();
    await(page->editNoteTask());
    EXPECT_EQ(account_->note, c.stored);
    EXPECT_EQ(page->noteValue(), c.shown);
    EXPECT_TRUE(account_->profileUnsent.isEmpty()) << "friends never learn the note";
  }
  EXPECT_EQ(ui_.texts.back().hint, QStringLiteral("备注只有自己看得到"));
  // The last case was cancelled, so the old note is the current one again. The flush has to finish
  // before the stored state is read.
  await(state().flush());
  EXPECT_NE(storedState("m1").dump().find("旧备注"), std::string::npos) << "the note is saved";
}

TEST_F(AccountInfo, ClosingAsksInTheCurrentAccountsWordsAndClearsThePaneOnlyWhenDone) {
  struct Case {
    const char* what;
    bool current;
    std::optional<bool> answer;
    bool online;
    bool closed;
    QStringList snacks;
  };
  // Only a yes with the network up closes the account. A refusal (false) and a dismissed dialog
  // (nullopt) both leave it open without a message.
  const Case cases[] = {
      {"the current account", true, true, true, true, {}},
      {"another account", false, true, true, true, {}},
      {"no network", true, true, false, false, {QStringLiteral("请先连接网络")}},
      {"cancelled", true, false, true, false, {}},
      {"dismissed", false, std::nullopt, true, false, {}},
  };
  // A second account of the same identity, made current in some cases so that account_ can be
  // closed while it is not the current one.
  const AccountPtr other = addAccount(*identity_, "u2");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Undoes the close of an earlier case, since the account object is reused.
    account_->closed = false;
    state().setCurrent(c.current ? account_ : other);
    online_ = c.online;
    // Opened again in each round: after a case that closed the account the pane is empty, and the
    // check below would then prove nothing.
    home_.open({QStringLiteral("settings"), QStringLiteral("account")});
    // Resets the recorded dialogs, messages and progress counts, so the numbers below belong to
    // this case alone. It must come before the answer is scripted, which it would wipe as well.
    ui_ = {};
    ui_.confirmAnswers = {c.answer};
    const auto page = openPage();
    int left = 0;
    QObject::connect(page.get(), &AccountInfoModel::left, [&] { ++left; });
    await(page->closeTask());
    EXPECT_EQ(left, c.closed ? 1 : 0) << "the phone's page goes once the account is closed";
    // Fatal on purpose, because front() on an empty list is undefined.
    ASSERT_EQ(ui_.confirms.size(), 1);
    const ConfirmRequest& asked = ui_.confirms.front();
    EXPECT_EQ(asked.title, QStringLiteral("关闭账号\"%1\"？").arg(account_->username()));
    EXPECT_EQ(asked.content,
              c.current ? QStringLiteral("关闭后不会自动切换到其他账号。好友和聊天记录保留，重新添加同样的用户名和密码即可打开。")
                        : QStringLiteral("关闭后它不再出现在列表里。好友和聊天记录保留，重新添加同样的用户名和密码即可打开。"));
    EXPECT_EQ(asked.confirmLabel, QStringLiteral("关闭"));
    EXPECT_FALSE(asked.destructive);
    EXPECT_EQ(account_->closed, c.closed);
    EXPECT_EQ(ui_.snackTexts(), c.snacks);
    EXPECT_EQ(home_.paneKey().isEmpty(), c.closed) << "the pane returns to its placeholder after a close";
    // Back at 0 on every path, the offline one included, so no progress display is left standing.
    EXPECT_EQ(ui_.progressDepth, 0);
    // The offline case expects 1 too: progress is shown once the user has said yes, whether or not
    // the close then succeeds.
    EXPECT_EQ(ui_.progressShown, c.answer == true ? 1 : 0);
    if (c.closed && c.current) {
      EXPECT_EQ(state().current(), nullptr) << "closing the current account leaves none current";
    }
  }
}

TEST_F(AccountInfo, DeletingAsksAsADestructiveQuestionAndNeedsTheNetwork) {
  struct Case {
    const char* what;
    std::optional<bool> answer;
    bool online;
    bool deleted;
  };
  // The confirmed case comes last because it takes the account out of its identity, which no later
  // round puts back.
  const Case cases[] = {
      {"cancelled", false, true, false},
      {"no network", true, false, false},
      {"confirmed", true, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    online_ = c.online;
    ui_ = {};
    ui_.confirmAnswers = {c.answer};
    const auto page = openPage();
    await(page->deleteTask());
    const ConfirmRequest& asked = ui_.confirms.front();
    EXPECT_EQ(asked.title, QStringLiteral("删除账号？"));
    EXPECT_EQ(asked.content,
              QStringLiteral("将清除“%1”在本机的联系人、聊天记录和好友请求，并关闭账号，无法恢复。\n\n此操作不可撤销")
                  .arg(account_->username()));
    EXPECT_EQ(asked.confirmLabel, QStringLiteral("删除"));
    EXPECT_TRUE(asked.destructive);
    EXPECT_EQ(asked.icon, QStringLiteral("warning"));
    EXPECT_EQ(identity_->subs.contains(account_), !c.deleted);
    EXPECT_EQ(home_.paneKey().isEmpty(), c.deleted);
    // The cancelled case runs online and so expects no message; only the offline one explains why
    // nothing happened.
    EXPECT_EQ(ui_.snackTexts(), c.online ? QStringList{} : QStringList{QStringLiteral("请先连接网络")});
  }
}

// Answers every question yes, or with a text, a moment after it was asked.
class LateUiHost final : public UiHost {
 public:
  explicit LateUiHost(Clock& clock) : clock_(clock) {}
  QCoro::Task<std::optional<bool>> confirm(ConfirmRequest) override {
    // Suspends until the test advances the virtual clock, which leaves a gap in which the page can
    // be destroyed while its question is still open.
    co_await clock_.sleep(kDelayMs);
    co_return true;
  }
  QCoro::Task<std::optional<QString>> textDialog(TextDialogRequest) override {
    co_await clock_.sleep(kDelayMs);
    co_return QStringLiteral("后来的");
  }
  QCoro::Task<std::optional<int>> menu(QPointF, QList<MenuEntry>) override { co_return std::nullopt; }
  // Messages and progress are merely counted; any count above 0 means a task went on working after
  // its page was gone.
  void showSnack(const QString&, qint64) override { ++snacks; }
  void beginProgress() override { ++progress; }
  void endProgress() override {}

  static constexpr qint64 kDelayMs = 100;
  int snacks = 0;
  int progress = 0;

 private:
  Clock& clock_;
};

TEST_F(AccountInfo, AnAnswerThatComesAfterThePageWentChangesNothing) {
  LateUiHost late(clock_);
  // Same state, clock and home as the other tests; only the UI host is swapped for the slow one.
  const AccountPageServices onLateHost{.state = state(), .ui = late, .clock = clock_, .home = home_};
  account_->nickname = QStringLiteral("老名字");
  account_->note = QStringLiteral("旧备注");
  auto page = std::make_unique<AccountInfoModel>(onLateHost, account_);
  // Each task runs up to its question and waits there. Pending keeps the four of them alive
  // independently of the page that started them.
  const auto nickname = Pending<>::of(page->editNicknameTask());
  const auto note = Pending<>::of(page->editNoteTask());
  const auto closing = Pending<>::of(page->closeTask());
  const auto deleting = Pending<>::of(page->deleteTask());
  // Destroys the model while four of its coroutines are suspended. When they resume, they must
  // notice this before they touch any member or act on the answer.
  page.reset();
  // Exactly the host's delay, so all four answers arrive in this one step, each of them a yes or a
  // text.
  clock_.advance(LateUiHost::kDelayMs);
  // Uses result() and not settled(), so an exception thrown in a resumed task would fail the test.
  for (const Pending<>* task : {&nickname, &note, &closing, &deleting}) await(task->result());
  EXPECT_EQ(account_->nickname, QStringLiteral("老名字"));
  EXPECT_EQ(account_->note, QStringLiteral("旧备注"));
  EXPECT_FALSE(account_->closed);
  EXPECT_TRUE(identity_->subs.contains(account_));
  EXPECT_EQ(late.progress, 0);
  EXPECT_EQ(late.snacks, 0);
  // The pane was opened by the fixture, and a close or delete that went through would have emptied
  // it.
  EXPECT_FALSE(home_.paneKey().isEmpty());
}

// Inherits the friend named Bob and the helpers of the account page, so a test can have both pages
// open over one account.
class Blacklist : public AccountInfo {
 protected:
  std::unique_ptr<BlacklistListModel> openList() { return std::make_unique<BlacklistListModel>(services(), account_); }
  // Reads one role from the top row to the bottom, so a comparison covers the order and the number
  // of rows together.
  static QStringList column(QAbstractItemModel& model, int role) {
    QStringList values;
    for (int row = 0; row < model.rowCount(); ++row) values << model.index(row, 0).data(role).toString();
    return values;
  }
};

TEST_F(Blacklist, RowsKeepTheBlockingOrderAndShowAFriendsCurrentName) {
  block(QStringLiteral("S-zed"), QStringLiteral("Zed"));
  // The friend is blocked under an outdated name. A known contact is shown by its present
  // nickname, Bob; the two strangers have only the name stored when they were blocked.
  block(peer_->sid, QStringLiteral("old name"));
  block(QStringLiteral("S-amy"), QStringLiteral("Amy"));
  const auto list = openList();
  EXPECT_FALSE(list->empty());
  // S-zed stays ahead of S-amy, which a list sorted by sid would turn round.
  EXPECT_EQ(column(*list, BlacklistListModel::SidRole), (QStringList{"S-zed", peer_->sid, "S-amy"}));
  EXPECT_EQ(column(*list, BlacklistListModel::NameRole), (QStringList{"Zed", "Bob", "Amy"}));
  const QVariantMap stranger = list->index(0, 0).data(BlacklistListModel::AvatarRole).toMap();
  EXPECT_EQ(stranger.value("seed").toString(), QStringLiteral("S-zed"));
  EXPECT_EQ(stranger.value("label").toString(), QStringLiteral("Zed"));
  const QVariantMap contact = list->index(1, 0).data(BlacklistListModel::AvatarRole).toMap();
  EXPECT_EQ(contact.value("label").toString(), QStringLiteral("Bob"));

  // Attached after the first rows were read, so it records only what happens from here on.
  ModelSignals changes(*list);
  peer_->nickname = QStringLiteral("Bobby");
  peer_->markChanged();
  state().notifyListeners();
  EXPECT_EQ(changes.take(), QStringList{"change 1"}) << "a friend's new name changes only its row";
  EXPECT_EQ(list->index(1, 0).data(BlacklistListModel::NameRole).toString(), QStringLiteral("Bobby"));

  // Goes through the state this time, so the open list hears of it. Three rows exist, and the new
  // one therefore lands at index 3.
  state().block(account_, QStringLiteral("S-new"), QStringLiteral("New"));
  EXPECT_EQ(changes.take(), QStringList{"insert 3-3"}) << "someone blocked elsewhere joins at the end";
}

TEST_F(Blacklist, RemovingUnblocksTellsAndTheLastRemovalEmptiesThePageAndTheCount) {
  block(QStringLiteral("S-zed"), QStringLiteral("Zed"));
  block(QStringLiteral("S-amy"), QStringLiteral("Amy"));
  // Stays open beside the list, so its count has to follow removals made on the other page.
  const auto info = openPage();
  const auto list = openList();
  ModelSignals changes(*list);
  int emptied = 0;
  QObject::connect(list.get(), &BlacklistListModel::emptyChanged, [&] { ++emptied; });

  list->remove(QStringLiteral("S-zed"));
  EXPECT_EQ(changes.take(), QStringList{"remove 0-0"});
  EXPECT_FALSE(account_->isBlocked(QStringLiteral("S-zed")));
  EXPECT_EQ(ui_.snackTexts(), QStringList{QStringLiteral("已移出黑名单")});
  EXPECT_EQ(info->blacklistValue(), QStringLiteral("1人"));

  list->remove(QStringLiteral("S-amy"));
  EXPECT_TRUE(list->empty());
  // The signal comes once, with the second removal; the first still left Amy in the list.
  EXPECT_EQ(emptied, 1);
  EXPECT_EQ(info->blacklistValue(), QString()) << "no count once nobody is blocked";

  // The sid is no longer blocked, so the two messages of the real removals remain the only ones.
  list->remove(QStringLiteral("S-amy"));
  EXPECT_EQ(ui_.snackTexts().size(), 2) << "a second tap on a removed row tells nothing";
}

}  // namespace
}  // namespace velaro::app::testing
