// The home's chat list over a real application state: which threads show,
// in which order, filtered and searched, and how rows follow the state and
// the pane in place.
#include <gtest/gtest.h>

#include "chat_builders.h"
#include "desktop/chat/chat_list_model.h"
#include "desktop/chat/chat_page_hooks.h"
#include "chat_format/time_labels.h"
#include "model_signals.h"
#include "scripted_ui_host.h"

namespace velaro::app::testing {
namespace {

class ChatList : public DesktopChatTest {
 protected:
  // Writes a row as its title, followed by a slash and the tag if it has one, so "Amy" is the
  // private chat and "Amy/通知" a tagged thread of the same friend.
  QStringList titles(const ChatListModel& list) const {
    QStringList shown;
    for (const ChatListRow& row : list.rows()) shown << row.title + (row.tag.isEmpty() ? "" : "/" + row.tag);
    return shown;
  }

  ScriptedUiHost& ui = ui_;
  // As a fixture member it outlives the lists that the tests build on it as locals.
  HomeModel home{state()};
};

TEST_F(ChatList, EmptyTextsFollowTheSearchAndTheFilter) {
  ChatListModel list(state(), ui, clock_, home, account_);
  struct Case {
    QString search;
    QString filter;
    QString text;
  };
  // No thread exists in any of these cases. Only without a search and with the filter on "all"
  // does the text say there are no messages yet; either one turns it into "nothing found".
  const Case cases[] = {{"", "all", "还没有消息"},
                        {"x", "all", "没有找到相关会话"},
                        {"", "unread", "没有找到相关会话"},
                        {"", "groups", "没有找到相关会话"}};
  for (const Case& test : cases) {
    list.setSearch(test.search);
    list.setFilter(test.filter);
    EXPECT_TRUE(list.empty());
    EXPECT_EQ(list.emptyText(), test.text) << test.search.toStdString() << " " << test.filter.toStdString();
  }
}

TEST_F(ChatList, ThreadsAreListedNewestFirstWithNoticeThreadsApartAndOwnBroadcastsAsTheirOwnRow) {
  receive(peer_, 1, "from bob");
  receive(amy_, 2, "notice reply", "B-friend");
  receive(amy_, 3, "reply to my broadcast", "B-mine");
  // The broadcast is added after the reply to it arrived, but before the list is built, so the
  // list can tell that "B-mine" is the account's own.
  account_->broadcasts.append(models::Broadcast{.id = "B-mine", .sids = {"S-amy"}});
  receive(amy_, 4, "amy private");
  const FriendPtr blocked = addFriend(*account_, "S-blocked");
  // This is the newest message of all, so a row for the blocked friend would stand first if
  // blocking didn't hide it.
  receive(blocked, 5, "blocked");
  account_->blocked.insertOrAssign("S-blocked", "blocked one");

  ChatListModel list(state(), ui, clock_, home, account_);
  // Each receive() moves the clock on by a second, so the order is messages 4, 3, 2 and 1.
  EXPECT_EQ(titles(list), (QStringList{"Amy", "Amy/通知", "Amy/通知", "Bob"}));
  EXPECT_EQ(list.rows()[0].paneKey, (QStringList{"chat", "S-amy", ""}));
  EXPECT_EQ(list.rows()[1].paneKey, (QStringList{"broadcast", "B-mine"})) << "the reply to my broadcast is not a notice thread";
  EXPECT_EQ(list.rows()[2].paneKey, (QStringList{"chat", "S-amy", "B-friend"}));
  EXPECT_EQ(list.rows()[0].preview, "amy private");
  // Amy sent three messages, but unread ones are counted per thread.
  EXPECT_EQ(list.rows()[0].unread, 1);

  list.setFilter("groups");
  EXPECT_EQ(titles(list), (QStringList{"Amy/通知"})) << "groups hide every 1:1 and notice thread, not broadcasts";
  EXPECT_EQ(list.rows()[0].kind, "broadcast");
  list.setFilter("all");
  // Surrounding spaces are ignored along with the case. Bob's row drops out, while Amy's three
  // threads keep their order.
  list.setSearch("  aM ");
  EXPECT_EQ(titles(list), (QStringList{"Amy", "Amy/通知", "Amy/通知"})) << "search by the friend's name, either case";
}

TEST_F(ChatList, AGroupWithoutMessagesSortsAboveEverything) {
  receive(peer_, 1);
  auto group = std::make_shared<models::Group>("G1", 0, QByteArray());
  group->name = "Team";
  account_->groups.append(group);
  ChatListModel list(state(), ui, clock_, home, account_);
  EXPECT_EQ(titles(list), (QStringList{"Team/群组", "Bob"}));
  list.setFilter("groups");
  EXPECT_EQ(titles(list), (QStringList{"Team/群组"}));
  // With no messages the group has nothing unread, so this filter hides it even though it sorts
  // first.
  list.setFilter("unread");
  EXPECT_EQ(titles(list), (QStringList{"Bob"}));
}

TEST_F(ChatList, RowsFollowTheStateInPlace) {
  receive(peer_, 1, "first");
  receive(amy_, 2, "second");
  ChatListModel list(state(), ui, clock_, home, account_);
  // Attached after the list is filled, so it notes only later changes. Each take() returns what
  // happened since the one before.
  ModelSignals signalLines(list);

  receive(amy_, 3, "third");
  EXPECT_EQ(signalLines.take(), (QStringList{"change 0"})) << "the newest row gets its new preview in place";
  EXPECT_EQ(list.rows()[0].preview, "third");
  EXPECT_EQ(list.rows()[0].unread, 2);

  receive(peer_, 4, "bob again");
  // The rows were Amy, Bob. Amy's row is taken out at 0 and put back at 1, which leaves Bob on
  // top, and then row 0 changes to show his new message.
  EXPECT_EQ(signalLines.take(), (QStringList{"remove 0-0", "insert 1-1", "change 0"})) << "moves to the top";
  EXPECT_EQ(titles(list), (QStringList{"Bob", "Amy"}));

  state().markRead(*state().conversationWith(account_, peer_));
  EXPECT_EQ(signalLines.take(), (QStringList{"change 0"}));
  EXPECT_EQ(list.rows()[0].unread, 0);
}

TEST_F(ChatList, TheSelectedRowFollowsThePaneKey) {
  receive(amy_, 1, "private");
  receive(amy_, 2, "notice", "B1");
  ChatListModel list(state(), ui, clock_, home, account_);
  ModelSignals signalLines(list);
  // The notice is newer and holds row 0, so row 1 is the private chat. Both threads belong to the
  // same friend, so the selection has to compare the notice id too.
  list.open(1);
  EXPECT_EQ(home.paneKeyParts(), (QStringList{"chat", "S-amy", ""}));
  EXPECT_EQ(signalLines.take(), (QStringList{"change 1"})) << "only the opened thread is selected";
  EXPECT_TRUE(list.rows()[1].selected);
  EXPECT_FALSE(list.rows()[0].selected);
  home.close();
  // Closing the pane changes the same row once more, as it loses its selection.
  EXPECT_EQ(signalLines.take(), (QStringList{"change 1"}));
}

TEST_F(ChatList, ThePrivateChatIsDeletedOnlyAfterTheQuestion) {
  receive(peer_, 1);
  ChatListModel list(state(), ui, clock_, home, account_);
  EXPECT_EQ(list.menuEntries(0).size(), 2);
  // Answers are used in order: the first deletion is refused and keeps the row, the second is
  // confirmed and empties the list. Each attempt asks anew.
  ui.confirmAnswers = {false, true};
  await(list.deleteThread(0));
  EXPECT_EQ(list.rows().size(), 1);
  await(list.deleteThread(0));
  EXPECT_TRUE(list.empty());
  ASSERT_EQ(ui.confirms.size(), 2);
  EXPECT_EQ(ui.confirms[0].title, "删除会话？");
  EXPECT_EQ(ui.confirms[0].content, "将清空与“Bob”在本机的聊天记录，无法恢复。");
}

TEST_F(ChatList, ChatPageHooksOpenThePaneWhileTheHomeLives) {
  const FriendPtr amy = amy_;
  {
    auto* ownHome = new HomeModel(state());
    new HomeChatPages(*ownHome);
    // Leaves the chats section first, so that finding it shown again proves the hook switched to
    // it.
    ownHome->select("contacts");
    chatPageHooks().showChatPage(account_, amy, "B1");
    EXPECT_EQ(ownHome->section(), "chats") << "a conversation opened from elsewhere shows the chats section";
    EXPECT_EQ(ownHome->paneKeyParts(), (QStringList{"chat", "S-amy", "B1"}));
    // Deleted within the block so that the next call runs when the home it opened panes in is
    // gone.
    delete ownHome;
  }
  chatPageHooks().showChatPage(account_, amy, "");  // the default: nothing to open, nothing breaks
  // The fixture's own home was never given chat pages, so neither call may have opened a pane in
  // it.
  EXPECT_EQ(home.paneKeyParts(), QStringList());
}

TEST(ChatTime, TodayShowsTheClockTimeOtherDaysMonthAndDay) {
  const QDateTime now(QDate(2026, 3, 8), QTime(15, 30));
  EXPECT_EQ(formatTime(models::timeFromMilliseconds(QDateTime(QDate(2026, 3, 8), QTime(9, 5)).toMSecsSinceEpoch()),
                       models::timeFromMilliseconds(now.toMSecsSinceEpoch())),
            "09:05");
  // 23:59 is less than 16 hours before the present, yet it gets a date because the calendar day
  // differs.
  EXPECT_EQ(formatTime(models::timeFromMilliseconds(QDateTime(QDate(2026, 3, 7), QTime(23, 59)).toMSecsSinceEpoch()),
                       models::timeFromMilliseconds(now.toMSecsSinceEpoch())),
            "3/7");
}

}  // namespace
}  // namespace velaro::app::testing
