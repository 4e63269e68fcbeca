// The friend page over a real application state: what it shows for each
// kind of friend, and what its buttons and rows do.
#include <gtest/gtest.h>

#include "contacts_fixture.h"
#include "screens/chat/chat_page_hooks.h"
#include "screens/contacts/friend_info_model.h"
#include "scripted_sheets.h"

namespace velaro::app::testing {
namespace VELARO_FILE_SCOPE {

// Answers every report with the scripted choice to block, and notes it.
class ScriptedReporter final : public UserReporter {
 public:
  // Only notes the report and hands back the scripted choice; the account's block list stays
  // untouched. Whatever the page does afterwards therefore follows from the returned value alone.
  QCoro::Task<bool> reportUser(QPointer<const QObject>, AccountPtr, QString name, QString sid,
                               QString) override {
    reported << name + u'/' + sid;
    co_return blocks;
  }
  bool blocks = false;
  QStringList reported;
};

// Notes whose avatar was to be edited and changes nothing, so a test sees only that the page
// passed the command on.
class RecordingAvatarEditor final : public FriendAvatarEditor {
 public:
  void editAvatar(AccountPtr, FriendPtr contact) override { edited << contact->sid; }
  QStringList edited;
};

class FriendInfo : public ContactsTest {
 protected:
  FriendInfo() {
    calls_ = std::make_unique<ScriptedCalls>();
    // A plain pointer for the base fixture; calls_ keeps the ownership. It is set before reload(),
    // and the account is made current afterwards, on the state that is then in use.
    oneToOne_ = calls_.get();
    reload();
    state().setCurrent(account_);
  }
  std::unique_ptr<FriendInfoModel> openPage(const FriendPtr& contact, FriendInfoPlace place = {}) {
    const FriendInfoServices services{
        .actions = {.state = state(), .ui = ui_, .calls = launcher_, .reports = reporter_},
        .avatars = avatars_,
        .home = home()};
    // The page is built by hand here and not by the pane, so the pane is given the matching key as
    // well. Without it a test could not tell a page that closed the pane from one that was never
    // in it.
    home().open({"friend", contact->sid});
    return std::make_unique<FriendInfoModel>(services, account_, contact, std::move(place));
  }
  // Keeps the order of the buttons, so the expected lists fix that order too.
  static QStringList actionKeys(const FriendInfoModel& page) {
    QStringList keys;
    for (const QVariant& action : page.actions()) keys << action.toMap().value("key").toString();
    return keys;
  }

  std::unique_ptr<ScriptedCalls> calls_;
  RecordingCallLauncher launcher_;
  ScriptedReporter reporter_;
  RecordingAvatarEditor avatars_;
};

TEST_F(FriendInfo, NamesNoteAndButtonsFollowTheFriend) {
  struct Case {
    const char* what;
    QString nickname, username, note;
    bool demo;
    bool callService;
    QString name, usernameLine, noteValue;
    QStringList actions;
  };
  const QStringList all{"chat", "voice", "video"};
  // The name is the note, else the nickname, else the username, else the placeholder. The ID line
  // appears only when the username is not already the name: "bob_k" alone gives no line, with the
  // nickname "Bob" it gives "ID: bob_k".
  const Case cases[] = {
      {"a nickname and another user name", "Bob", "bob_k", "", false, true, "Bob", "ID: bob_k", "未设置", all},
      {"the user name is the shown name", "", "bob_k", "", false, true, "bob_k", "", "未设置", all},
      {"no user name", "Bob", "", "", false, true, "Bob", "", "未设置", all},
      {"no name at all", "", "", "", false, true, "未知用户", "", "未设置", all},
      {"the note names the friend", "Bob", "bob_k", "老板", false, true, "老板", "ID: bob_k", "老板", all},
      {"a demo friend cannot be called", "Bob", "", "", true, true, "Bob", "", "未设置", {"chat"}},
      {"without a call service", "Bob", "", "", false, false, "Bob", "", "未设置", {"chat"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    peer_->nickname = c.nickname;
    peer_->username = c.username;
    peer_->note = c.note;
    peer_->demo = c.demo;
    peer_->markChanged();
    // Never undone within the loop, so the case without a call service has to remain the last one.
    if (!c.callService) state().setCalls(nullptr);
    const auto page = openPage(peer_);
    EXPECT_EQ(page->name(), c.name);
    EXPECT_EQ(page->usernameLine(), c.usernameLine);
    EXPECT_EQ(page->noteValue(), c.noteValue);
    EXPECT_EQ(actionKeys(*page), c.actions);
    // Runs the command even when the page offers no such button: with {"chat"} alone nothing may
    // reach the launcher, with all three buttons exactly one call does.
    page->run("voice");
    EXPECT_EQ(launcher_.opened.size(), c.actions.size() > 1 ? 1 : 0) << "a call that is not offered does not start";
    launcher_.opened.clear();
  }
}

TEST_F(FriendInfo, ACallStartsOnlyWhenNoneRunsAndTheFriendIsNotOnThisDevice) {
  const auto page = openPage(peer_);
  page->run("video");
  // The flag beside the SID is true for a video call.
  EXPECT_EQ(launcher_.opened, (QList<std::pair<QString, bool>>{{"S-peer", true}}));
  calls_->status = calls::CallInfo{.callId = "c1"};
  page->run("voice");
  // The running call is cleared first, so that the second refusal can only come from the friend
  // being on this device.
  calls_->status.reset();
  addAccount(*identity_, "peer");  // the friend is another account of this device
  page->run("voice");
  // Still the video call from the start; each of the two refused calls left a snack instead.
  EXPECT_EQ(launcher_.opened.size(), 1);
  EXPECT_EQ(ui_.snackTexts(), (QList<QString>{"已有通话在进行", "不能呼叫本机的其他账号"}));
}

TEST_F(FriendInfo, SendAMessageOpensTheConversationInThePane) {
  HomeChatPages pages(home());
  const auto page = openPage(peer_);
  page->run("chat");
  EXPECT_EQ(home().paneKeyParts(), (QStringList{"chat", "S-peer", ""}));
}

TEST_F(FriendInfo, BesideItsChatThePageClosesItselfAndTheMessageButtonGoesBack) {
  HomeChatPages pages(home());
  int closed = 0;
  // A page beside its chat is told so and given a way to close itself. With the default place, as
  // in the other tests, the same chat button opens the conversation in the pane.
  const auto page = openPage(peer_, {.fromChat = true, .onClose = [&closed] { ++closed; }});
  EXPECT_TRUE(page->closable());
  page->run("chat");
  EXPECT_EQ(closed, 1) << "back to the conversation beside it";
  EXPECT_EQ(home().paneKeyParts(), (QStringList{"friend", "S-peer"})) << "no second conversation";
  page->close();
  EXPECT_EQ(closed, 2);

  ui_.confirmAnswers = {true};
  page->run("block");
  // Blocking goes on after run() returns, as it waits for the confirmation, so the test waits
  // until the scripted answer has been taken.
  ASSERT_TRUE(until([&] { return ui_.confirmAnswers.empty(); }));
  EXPECT_TRUE(home().paneKey().isEmpty()) << "a friend blocked from the side panel closes the right pane";
  EXPECT_FALSE(openPage(peer_)->closable()) << "the right pane's page has no close control";
}

TEST_F(FriendInfo, TheNotePromptSavesTrimmedTextClearsOnBlankAndKeepsOnCancel) {
  peer_->nickname = QStringLiteral("Bob");
  peer_->markChanged();
  peer_->note = QStringLiteral("老板");
  peer_->markChanged();
  const auto page = openPage(peer_);
  struct Case {
    std::optional<QString> answer;
    QString note, name, noteValue;
  };
  // The cases build on each other: the cancelled prompt keeps 老板, the next stores 老王 without its
  // blanks, and blanks alone trim to an empty note, so that the name falls back to "Bob" and the
  // value to 未设置.
  const Case cases[] = {
      {std::nullopt, "老板", "老板", "老板"},
      {"  老王  ", "老王", "老王", "老王"},
      {"   ", "", "Bob", "未设置"},
  };
  for (const Case& c : cases) {
    ui_.textAnswers.push_back(c.answer);
    page->run("note");
    // The prompt is answered asynchronously; the note may be read only once the answer has been
    // taken.
    ASSERT_TRUE(until([&] { return ui_.textAnswers.empty(); }));
    EXPECT_EQ(peer_->note, c.note);
    EXPECT_EQ(page->name(), c.name);
    EXPECT_EQ(page->noteValue(), c.noteValue);
  }
  ASSERT_EQ(ui_.texts.size(), 3);
  EXPECT_EQ(ui_.texts[0].title, "设置备注");
  EXPECT_EQ(ui_.texts[0].hint, "只在本机显示，对方看不到");
  EXPECT_EQ(ui_.texts[0].initial, "老板");
  EXPECT_EQ(ui_.texts[0].action, "保存");
  EXPECT_EQ(ui_.texts[1].initial, "老板") << "a cancelled prompt changed nothing";
}

TEST_F(FriendInfo, TheMuteSwitchAndAvatarGoToTheirCommands) {
  const auto page = openPage(peer_);
  int changes = 0;
  // Connected before the switch is used. The check asks for at least one signal because it matters
  // that the page follows, not how often the state notifies.
  QObject::connect(page.get(), &FriendInfoModel::changed, [&changes] { ++changes; });
  page->setMuted(true);
  EXPECT_TRUE(peer_->muted);
  EXPECT_TRUE(page->muted());
  EXPECT_GE(changes, 1) << "the page follows the state";
  page->run("avatar");
  EXPECT_EQ(avatars_.edited, QStringList{"S-peer"});
}

TEST_F(FriendInfo, BlockingAndDeletingAskFirstAndCloseThePaneOnlyWhenConfirmed) {
  peer_->nickname = QStringLiteral("Bob");
  peer_->markChanged();
  struct Case {
    const char* key;
    QString title, content, confirm;
  };
  const Case cases[] = {
      {"block", "加入黑名单",
       "加入后不再接收对方的消息和好友请求，对方不会收到通知。可以在\"账号 → 黑名单\"里移出。", "加入"},
      {"remove", "删除好友", "将销毁与对方的好友关系密钥、密钥簿和本机聊天记录，无法恢复。", "删除"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    const auto page = openPage(peer_);
    // Refused, dismissed, confirmed, taken in this order. The first two must both count as no.
    ui_.confirmAnswers = {false, std::nullopt, true};
    for (int answer = 0; answer < 3; ++answer) {
      // Looks at the pane before each question, so the second and third round prove that the
      // answer before them left it open.
      EXPECT_FALSE(home().paneKey().isEmpty());
      page->run(c.key);
      // One answer is used up per round: 2, 1 and then 0 remain.
      ASSERT_TRUE(until([&] { return ui_.confirmAnswers.size() == std::size_t(2 - answer); }));
    }
    EXPECT_TRUE(home().paneKey().isEmpty()) << "the pane closes once the friend is gone";
    ASSERT_FALSE(ui_.confirms.isEmpty());
    const ConfirmRequest& asked = ui_.confirms.last();
    EXPECT_EQ(asked.title, c.title);
    EXPECT_EQ(asked.content, c.content);
    EXPECT_EQ(asked.confirmLabel, c.confirm);
    EXPECT_TRUE(asked.destructive);
    // The page holds the friend itself, so its name stays readable after the friend has left the
    // account.
    EXPECT_EQ(page->name(), "Bob") << "the page keeps the friend it was opened with";
  }
  // The entry made by the first case survives the deletion in the second, and it keeps the name
  // that the friend had when blocked.
  ASSERT_NE(account_->blocked.find("S-peer"), nullptr);
  EXPECT_EQ(*account_->blocked.find("S-peer"), "Bob");
  EXPECT_FALSE(account_->friends.contains(peer_));
}

TEST_F(FriendInfo, AReportLeavesThePageOnlyWhenTheUserAlsoBlocked) {
  peer_->nickname = QStringLiteral("Bob");
  peer_->markChanged();
  const auto page = openPage(peer_);
  // The report without blocking has to come first: it leaves the pane open, which the second round
  // needs to show that blocking closes it.
  for (const bool blocks : {false, true}) {
    reporter_.blocks = blocks;
    page->run("report");
    // The recorder is never cleared, so the second round waits for two entries.
    ASSERT_TRUE(until([&] { return reporter_.reported.size() == (blocks ? 2 : 1); }));
    EXPECT_EQ(home().paneKey().isEmpty(), blocks);
  }
  EXPECT_EQ(reporter_.reported, (QStringList{"Bob/S-peer", "Bob/S-peer"}));
}

}  // namespace
}  // namespace velaro::app::testing
