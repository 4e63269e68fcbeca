// The mobile home's rules: the tabs and their badge, the identity button's
// red dot, the account bar's tabs, the push start and the pages it pushes.
#include <gtest/gtest.h>

#include "chat_fixture.h"
#include "invites/invite_link.h"
#include "mobile/account_tabs.h"
#include "mobile/mobile_home_model.h"
#include "screens/add_friend/card_add_friend.h"

namespace velaro::app::testing {
namespace VELARO_FILE_SCOPE {

// Notes what the home asked of push.
class RecordingHomePush final : public HomePush {
 public:
  // The word recorded keeps the flag, so a test can tell a start marked by an addition from a
  // plain one.
  void start(bool afterAddition) override { calls << (afterAddition ? "start after addition" : "start"); }
  void checkAfterAddition() override { calls << "check"; }
  QStringList calls;
};

// Homes made here run on the virtual clock and report to push_, with the push delay pinned to 6000
// ms. A test puts its account in place with show() or enterMaster() before it makes the home.
class MobileHome : public ChatTest {
 protected:
  MobileHome() {
    // The delay is a function reached by reference and shared beyond this fixture, so the old one
    // is kept and the destructor puts it back; otherwise later tests would run with 6000 ms.
    savedDelay_ = MobileHomeModel::pushPromptDelay();
    MobileHomeModel::pushPromptDelay() = [] { return qint64{6000}; };
  }
  ~MobileHome() override { MobileHomeModel::pushPromptDelay() = savedDelay_; }

  // The home is given the address of push_, so it has to be destroyed before the fixture; the
  // tests hold it in a local.
  std::unique_ptr<MobileHomeModel> makeHome() {
    return std::make_unique<MobileHomeModel>(MobileHomeModel::Services{.state = state(), .clock = clock_, .push = &push_});
  }
  void show(const AccountPtr& account) {
    state().enterMaster(identity_);
    state().switchTo(account);
  }
  // An unread total for an account of the identity.
  void giveUnread(const AccountPtr& account, std::int64_t unread) {
    // Unread counts sit on conversations, so an account without friends first gets one. The count
    // is overwritten, not added to: a second call with 0 marks the same conversation read.
    const FriendPtr contact = account->friends.isEmpty() ? addFriend(*account, "S-of-" + account->keys.uid)
                                                         : account->friends.first();
    state().conversationWith(account, contact)->unread = unread;
    // The count was written straight into the field, which tells nobody; a home already made
    // learns of it through this call.
    state().notifyListeners();
  }
  // The page stack of the module the home's code lives in (the test program
  // holds a copy of its own, whose meta-object a cast would not accept).
  static MobilePageStack& pagesOf(MobileHomeModel& home) { return *static_cast<MobilePageStack*>(home.pagesObject()); }
  // A missing badge entry also reads as 0 here, since an absent map value converts to zero.
  static qint64 badgeOf(const MobileHomeModel& home, int tab) {
    return home.tabItems().at(tab).toMap().value("badge").toLongLong();
  }

  RecordingHomePush push_;
  std::function<qint64()> savedDelay_;
};

// The 120 unread messages are there before the home is made, so the badge has to come from the
// state itself and not from a notification the home heard.
TEST_F(MobileHome, StartsOnTheMessagesTabWhoseBadgeShowsTheUnreadTotalInFull) {
  show(account_);
  giveUnread(account_, 120);
  const auto home = makeHome();
  EXPECT_EQ(home->tab(), 2);
  EXPECT_EQ(badgeOf(*home, 2), 120) << "no upper cap";
  EXPECT_EQ(badgeOf(*home, 0), 0);
  EXPECT_EQ(badgeOf(*home, 1), 0);
  QStringList labels;
  for (const QVariant& item : home->tabItems()) labels << item.toMap().value("label").toString();
  EXPECT_EQ(labels, (QStringList{"联系", "通话", "消息"}));
  home->select(0);
  EXPECT_EQ(home->tab(), 0);
  EXPECT_TRUE(home->tabItems().at(0).toMap().value("selected").toBool());
  home->select(3);
  EXPECT_EQ(home->tab(), 0) << "there is no fourth tab";
}

// Counts given earlier stay in place: when the other account is read at the end, 4 on the current
// and 2 on the closed account remain, and the dot must still go out.
TEST_F(MobileHome, TheRedDotShowsOnlyForUnreadMessagesOfAnotherOpenAccount) {
  const AccountPtr other = addAccount(*identity_, "u-other");
  const AccountPtr closed = addAccount(*identity_, "u-closed");
  closed->closed = true;
  show(account_);
  const auto home = makeHome();
  EXPECT_FALSE(home->otherUnread());
  giveUnread(account_, 4);
  EXPECT_FALSE(home->otherUnread()) << "the current account's unread messages never light it";
  giveUnread(closed, 2);
  EXPECT_FALSE(home->otherUnread()) << "a closed account is not open";
  giveUnread(other, 1);
  EXPECT_TRUE(home->otherUnread());
  giveUnread(other, 0);
  EXPECT_FALSE(home->otherUnread()) << "read, the dot goes";
}

// With the start due at 6000 ms, an account added at 3000 marks the coming start, while one added
// at 7000 finds it done and leads to a check instead.
TEST_F(MobileHome, ThePushStartsOnceAfterTheDelayAndAnAdditionMeanwhileMarksIt) {
  struct Case {
    const char* name;
    qint64 addAtMs;  // -1: no account added
    QStringList calls;
  };
  const Case cases[] = {
      {"no addition", -1, {"start"}},
      {"added while pending", 3000, {"start after addition"}},
      {"added after the start", 7000, {"start", "check"}},
  };
  for (const Case& one : cases) {
    SCOPED_TRACE(one.name);
    // The recorder serves the three cases in turn, so it is emptied before a new home is made.
    push_.calls.clear();
    show(account_);
    const auto home = makeHome();
    EXPECT_TRUE(home->pushPending());
    if (one.addAtMs >= 0) {
      clock_.advance(one.addAtMs);
      // The time in the uid keeps the accounts of the second and third case apart, as both stay in
      // the same identity.
      addAccount(*identity_, QStringLiteral("u-added-%1").arg(one.addAtMs));
      state().notifyListeners();
      // Runs the rest of the time, 7000 or 3000 ms, so that each case ends 10000 ms after its home
      // was made.
      clock_.advance(10000 - one.addAtMs);
    } else {
      clock_.advance(10000);
    }
    EXPECT_EQ(push_.calls, one.calls);
    state().notifyListeners();
    EXPECT_EQ(push_.calls, one.calls) << "later notifications without an addition start nothing";
  }
}

TEST_F(MobileHome, NoPushStartsWithoutAnAccountOrWhenTheHomeGoesBeforeTheDelay) {
  const MasterPtr fresh = addIdentity("m-fresh");
  state().enterMaster(fresh);
  {
    // The home lives in this block alone. It goes 2000 ms after an account became current, with
    // 4000 ms of the delay still to run.
    const auto home = makeHome();
    EXPECT_TRUE(home->noAccount());
    clock_.advance(10000);
    EXPECT_FALSE(home->pushPending()) << "the timer waits for a current account";
    state().switchTo(addAccount(*fresh, "u-fresh"));
    EXPECT_FALSE(home->noAccount()) << "the tabs show as soon as an account is current";
    EXPECT_TRUE(home->pushPending());
    clock_.advance(2000);
  }
  // Passes the moment the start was due; a timer that outlived its home would now show up in the
  // calls.
  clock_.advance(10000);
  EXPECT_TRUE(push_.calls.isEmpty());
}

// A divider stands before its tab. With the third tab current, the first has nothing before it,
// the third is current itself and the fourth follows the current one, which leaves the second and
// the fifth.
TEST_F(MobileHome, AccountTabsCutTheNameAndPutDividersAwayFromTheCurrentTab) {
  QList<AccountPtr> accounts{account_};
  for (int n = 2; n <= 5; ++n) accounts << addAccount(*identity_, QStringLiteral("u%1").arg(n));
  show(accounts[2]);
  giveUnread(accounts[4], 3);
  // The current account gets unread messages too, so its missing dot comes from being selected and
  // not from having nothing to show.
  giveUnread(accounts[2], 3);
  const QList<AccountTab> tabs = accountTabs(state());
  ASSERT_EQ(tabs.size(), 5);
  QList<bool> dividers, selected, dots;
  for (const AccountTab& tab : tabs) {
    dividers << tab.divider;
    selected << tab.selected;
    dots << tab.unreadDot;
  }
  EXPECT_EQ(dividers, (QList<bool>{false, true, false, false, true})) << "before the second and the fifth only";
  EXPECT_EQ(selected, (QList<bool>{false, false, true, false, false}));
  EXPECT_EQ(dots, (QList<bool>{false, false, false, false, true})) << "the selected tab carries no dot";

  const auto home = makeHome();
  home->switchTo(accounts[0]->keys.uid);
  EXPECT_EQ(state().current(), accounts[0]);
}

// In the last case the family, the thumb with its skin tone and the flag count as three characters
// though they take 16 UTF-16 units, which leaves five of the eight for letters.
TEST(AccountTabLabel, FifteenCharactersWhenSelectedEightOtherwiseEmojiCountingOnce) {
  const struct {
    QString username;
    bool selected;
    QString shown;
  } cases[] = {
      {"abcdefghijklmnopqrst", true, "abcdefghijklmno"},
      {"abcdefghijklmnopqrst", false, "abcdefgh"},
      {"短名", false, "短名"},
      {"👨‍👩‍👧👍🏽🇨🇳abcdefgh", false, "👨‍👩‍👧👍🏽🇨🇳abcde"},
  };
  for (const auto& one : cases)
    EXPECT_EQ(accountTabLabel(one.username, one.selected), one.shown) << one.username.toStdString();
}

TEST_F(MobileHome, PagesOpenedThroughTheHomeArePushedAndAnAccountSwitchClearsThem) {
  const AccountPtr other = addAccount(*identity_, "u-other");
  show(account_);
  const auto home = makeHome();
  MobilePageStack& pages = pagesOf(*home);
  // Through the meta-object, as QML calls it.
  const auto open = [&](const QStringList& key) {
    // The call fails if no invokable open takes a string list, so the assertion also guards what
    // QML relies on.
    ASSERT_TRUE(QMetaObject::invokeMethod(home->homeObject(), "open", Q_ARG(QStringList, key)));
  };
  open({"friend", peer_->sid});
  ASSERT_EQ(pages.depth(), 1);
  EXPECT_EQ(pages.keys().last(), (QStringList{"friend", peer_->sid}));
  EXPECT_TRUE(home->home().paneKey().isEmpty()) << "the same key opens again";
  open({"friend", peer_->sid});
  EXPECT_EQ(pages.depth(), 2);
  pages.pop();
  EXPECT_EQ(pages.depth(), 1);
  // One page is still on the stack here, so the depth of 0 below is the switch's doing.
  state().switchTo(other);
  EXPECT_EQ(pages.depth(), 0) << "the pages of the account left go";
}

TEST_F(MobileHome, TheDefaultHooksPushPagesAndAGroupOpenedWithReplaceTakesTheTopPagesPlace) {
  // The test program's own copies of the hooks and the stack, used together.
  const ChatPageHooks hooks = mobileChatPages();
  MobilePageStack& pages = mobilePages();
  hooks.showChatPage(account_, peer_, "");
  hooks.showChatPage(account_, peer_, "B1");
  ASSERT_EQ(pages.depth(), 2);
  EXPECT_NE(pages.keys()[0], pages.keys()[1]) << "the private chat and a notice thread are different pages";
  const auto group = std::make_shared<models::Group>(QStringLiteral("G1"), 0, QByteArray());
  // The last argument asks to replace: the thread page "B1" goes, the private chat stays below and
  // the depth remains 2.
  hooks.showGroupChatPage(account_, group, true);
  ASSERT_EQ(pages.depth(), 2) << "the page that asked for the group is gone";
  EXPECT_EQ(pages.keys().last(), (QStringList{"group", "G1"}));
  hooks.showGroupChatPage(account_, group, false);
  EXPECT_EQ(pages.depth(), 3) << "by default the group page goes on top";
  // The stack outlives the test, so it is left empty for whoever uses it next.
  pages.clear();
}

TEST_F(MobileHome, ACardsInviteReachesTheAddFriendPageThePhonePushes) {
  auto home = makeHome();
  MobilePageStack& pages = pagesOf(*home);
  CardAddFriend cards;
  std::optional<CardInvite> found;
  // The stack is the process's: the watch ends with the test, whose locals it writes.
  QObject watch;
  QObject::connect(&pages, &MobilePageStack::pushed, &watch, [&](const QStringList& key) {
    // Asks at the very moment of the push, when a page would be made. An invite stored only after
    // the push would be missed here, though a question after open() returned would find it.
    if (key.value(0) == u"new") found = cards.inviteFor(home->home(), account_);
  });
  invites::InviteLink link{.h = "S-ann", .e = models::timeFromMilliseconds(clock_.nowMs() + 3'600'000), .t = "token"};
  link.u = QStringLiteral("ann");
  cards.open(home->home(), account_, link);
  ASSERT_EQ(pages.keys().value(0), (QStringList{"new", "1"}));
  ASSERT_TRUE(found.has_value()) << "the page made for the push finds the card's invite";
  EXPECT_EQ(found->link, link.toUri());
  EXPECT_EQ(found->cardUsername, QStringLiteral("ann")) << "unsigned: the card's username stands in";
  pages.clear();
}

}  // namespace VELARO_FILE_SCOPE
}  // namespace velaro::app::testing
