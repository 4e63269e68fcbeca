// The home's chat list over a real application state: which threads show,
// in which order, filtered and searched, and how rows follow the state and
// the pane in place.
#include <gtest/gtest.h>

#include "chat_builders.h"
#include "chat_format/time_labels.h"
#include "l10n/localisation.h"
#include "model_signals.h"
#include "network/network_status.h"
#include "screens/chat/chat_list_model.h"
#include "screens/chat/chat_page_hooks.h"
#include "screens/chat/new_chat_flows.h"
#include "services/calls/call_notes.h"
#include "scripted_ui_host.h"

namespace velaro::app::testing {
namespace VELARO_FILE_SCOPE {

class ChatList : public DesktopChatTest {
 protected:
  // Joins title and tag, as in "Amy/通知", so a single comparison covers order, name and kind. Rows
  // without a tag give the bare title.
  QStringList titles(const ChatListModel& list) const {
    QStringList shown;
    for (const ChatListRow& row : list.rows()) shown << row.title + (row.tag.isEmpty() ? "" : "/" + row.tag);
    return shown;
  }

  ScriptedUiHost& ui = ui_;
  // The list under test opens its threads in this home, so a test reads paneKeyParts here to see
  // what was opened.
  HomeModel home{state()};
};

TEST_F(ChatList, EmptyTextsFollowTheSearchAndTheFilter) {
  ChatListModel list(state(), ui, clock_, home, account_);
  struct Case {
    QString search;
    QString filter;
    QString text;
  };
  // The text for no messages at all belongs to an empty search under "all". A search, or another
  // filter, turns it into the text for nothing found, even though the account has no threads in
  // either case.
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

TEST_F(ChatList, TheTitleMarksALostRelayConnectionAtOnceOfflineElseAfterThreeSeconds) {
  // The title can miss a relay only for an account that is expected to be connected, so the
  // account gets keys, is entered and becomes the current one before the lists are built.
  giveDummyDeviceKeys(*account_);
  state().enterMaster(identity_);
  state().switchTo(account_);
  ASSERT_TRUE(state().relayDisconnected(*account_)) << "the fixture's relay never answers";
  const QString mark = "（未连接）";
  // The network status is one object for the whole process. It is set back to online below, so
  // that later tests do not start offline.
  NetworkStatus::instance().setOnline(false);
  ChatListModel offline(state(), ui, clock_, home, account_);
  EXPECT_EQ(offline.connection().mark(), mark) << "no network: at once";
  // The return of the network starts the grace period anew. The clock does not move before the
  // second list is built, so both lists reach the end of their grace in the same millisecond.
  NetworkStatus::instance().setOnline(true);
  EXPECT_EQ(offline.connection().mark(), "") << "the network is back: the relay gets its grace";

  ChatListModel list(state(), ui, clock_, home, account_);
  // One millisecond before the end of the grace the title is still unmarked; the next one brings
  // the mark.
  clock_.advance(ConnectionTitle::kGraceMs - 1);
  EXPECT_EQ(list.connection().mark(), "");
  clock_.advance(1);
  EXPECT_EQ(list.connection().mark(), mark);
  EXPECT_EQ(offline.connection().mark(), mark);

  account_->markInUseElsewhere();  // no longer expected on line
  state().notifyListeners();
  EXPECT_EQ(list.connection().mark(), "");
}

TEST_F(ChatList, ThreadsAreListedNewestFirstWithNoticeThreadsApartAndOwnBroadcastsAsTheirOwnRow) {
  receive(peer_, 1, "from bob");
  receive(amy_, 2, "notice reply", "B-friend");
  receive(amy_, 3, "reply to my broadcast", "B-mine");
  // The answer with this notice id was received before the broadcast was added. What makes it an
  // answer to an own broadcast is that the id is found among the account's broadcasts when the
  // rows are built; B-friend is not found there and stays a notice thread.
  account_->broadcasts.append(models::Broadcast{.id = "B-mine", .sids = {"S-amy"}});
  receive(amy_, 4, "amy private");
  const FriendPtr blocked = addFriend(*account_, "S-blocked");
  receive(blocked, 5, "blocked");
  // The blocked friend's message is the newest of all, so its row would stand first if blocking
  // did not hide it.
  account_->blocked.insertOrAssign("S-blocked", "blocked one");

  ChatListModel list(state(), ui, clock_, home, account_);
  // Each receive moves the clock on by a second, so the message numbers give the order: 4, 3, 2,
  // 1. The two rows with the same title differ in their pane keys, checked next.
  EXPECT_EQ(titles(list), (QStringList{"Amy", "Amy/通知", "Amy/通知", "Bob"}));
  // A chat's key ends with the notice id, which is empty for the private thread. That third part
  // keeps several threads with one friend apart.
  EXPECT_EQ(list.rows()[0].paneKey, (QStringList{"chat", "S-amy", ""}));
  EXPECT_EQ(list.rows()[1].paneKey, (QStringList{"broadcast", "B-mine"})) << "the reply to my broadcast is not a notice thread";
  EXPECT_EQ(list.rows()[2].paneKey, (QStringList{"chat", "S-amy", "B-friend"}));
  EXPECT_EQ(list.rows()[0].preview, "amy private");
  EXPECT_EQ(list.rows()[0].unread, 1);

  list.setFilter("groups");
  EXPECT_EQ(titles(list), (QStringList{"Amy/通知"})) << "groups hide every 1:1 and notice thread, not broadcasts";
  EXPECT_EQ(list.rows()[0].kind, "broadcast");
  list.setFilter("all");
  // The search is trimmed and ignores case, so this finds "Amy" and leaves out Bob.
  list.setSearch("  aM ");
  EXPECT_EQ(titles(list), (QStringList{"Amy", "Amy/通知", "Amy/通知"})) << "search by the friend's name, either case";
}

TEST_F(ChatList, AGroupWithoutMessagesSortsAboveEverything) {
  receive(peer_, 1);
  // A group without messages has no time to sort by and is put first, ahead of Bob's message, so
  // that a new group is not lost at the bottom.
  auto group = std::make_shared<models::Group>("G1", 0, QByteArray());
  group->name = "Team";
  account_->groups.append(group);
  ChatListModel list(state(), ui, clock_, home, account_);
  EXPECT_EQ(titles(list), (QStringList{"Team/群组", "Bob"}));
  EXPECT_EQ(list.rows()[0].preview, "还没有消息") << "the group's own line, as its other lists show it";
  list.setFilter("groups");
  EXPECT_EQ(titles(list), (QStringList{"Team/群组"}));
  list.setFilter("unread");
  EXPECT_EQ(titles(list), (QStringList{"Bob"}));
}

// One Chinese word, two meanings: the tag names the one group of its row,
// the filter all of them.
TEST_F(ChatList, TheGroupTagAndTheGroupsFilterAreWordedApart) {
  auto group = std::make_shared<models::Group>("G1", 0, QByteArray());
  group->name = "Team";
  account_->groups.append(group);
  const struct {
    Lang lang;
    QString tag;
    QString filter;
  } cases[] = {{Lang::en, "Group", "Groups"}, {Lang::de, "Gruppe", "Gruppen"}, {Lang::ru, "Группа", "Группы"}};
  for (const auto& c : cases) {
    // The language is shared by the whole process. The labels are copied out and Chinese is
    // restored before the checks, since other tests compare Chinese texts.
    setCurrentLang(c.lang);
    ChatListModel list(state(), ui, clock_, home, account_);
    const QString tag = list.rows()[0].tag;
    // Relies on the groups filter being the last entry of the list.
    const QString filter = list.filters().last().toMap().value("label").toString();
    setCurrentLang(Lang::hans);
    EXPECT_EQ(tag, c.tag) << langName(c.lang).toStdString();
    EXPECT_EQ(filter, c.filter) << langName(c.lang).toStdString();
  }
}

TEST_F(ChatList, RowsFollowTheStateInPlace) {
  receive(peer_, 1, "first");
  receive(amy_, 2, "second");
  ChatListModel list(state(), ui, clock_, home, account_);
  // Attached after the list is built, so it records the changes that follow and not the first
  // filling. Every take starts a new record.
  ModelSignals signalLines(list);

  receive(amy_, 3, "third");
  EXPECT_EQ(signalLines.take(), (QStringList{"change 0"})) << "the newest row gets its new preview in place";
  EXPECT_EQ(list.rows()[0].preview, "third");
  EXPECT_EQ(list.rows()[0].unread, 2);

  receive(peer_, 4, "bob again");
  // Bob's row is not the one that is moved. From Amy, Bob the model removes Amy at 0, inserts her
  // again at 1, and Bob is on top; the last signal brings his new preview and unread count.
  EXPECT_EQ(signalLines.take(), (QStringList{"remove 0-0", "insert 1-1", "change 0"})) << "moves to the top";
  EXPECT_EQ(titles(list), (QStringList{"Bob", "Amy"}));

  state().markRead(*state().conversationWith(account_, peer_));
  EXPECT_EQ(signalLines.take(), (QStringList{"change 0"}));
  EXPECT_EQ(list.rows()[0].unread, 0);
}

// A call's line is worded in the language shown, not in the one of the call.
TEST_F(ChatList, ACallsPreviewFollowsALanguageSwitch) {
  const models::CallNote call{.out = true, .video = false, .status = models::CallNoteStatus::noAnswer};
  // The stored summary is worded while Chinese is current. An English preview therefore has to
  // come from the call note itself and not from that text.
  state().addSystemNote(account_, peer_, callNoteSummary(call), call, std::nullopt, {});
  setCurrentLang(Lang::en);
  ChatListModel list(state(), ui, clock_, home, account_);
  const QString preview = list.rows()[0].preview;
  setCurrentLang(Lang::hans);
  EXPECT_EQ(preview, QStringLiteral("Voice call No answer"));
}

// What the person typed and did not send stands for the last message in the
// row, marked as a draft, until the composer is empty again.
TEST_F(ChatList, ARowShowsItsComposersDraft) {
  receive(peer_, 1, "from bob");
  ChatListModel list(state(), ui, clock_, home, account_);
  // An empty notice id makes this the key of the private thread. A draft kept under another key
  // would not show in this row.
  const QString key = chatDraftKey(peer_->sid, {});
  await(state().keepComposerDraft(account_, key, "half\na thought"));
  // The row has a single line, so the line break in the draft becomes a space.
  EXPECT_EQ(list.rows()[0].preview, "[草稿] half a thought");
  EXPECT_TRUE(list.rows()[0].previewAlert);
  // Keeping an empty text removes the draft, and the row goes back to the last message without its
  // alert.
  await(state().keepComposerDraft(account_, key, ""));
  EXPECT_EQ(list.rows()[0].preview, "from bob");
  EXPECT_FALSE(list.rows()[0].previewAlert);
}

TEST_F(ChatList, TheSelectedRowFollowsThePaneKey) {
  receive(amy_, 1, "private");
  receive(amy_, 2, "notice", "B1");
  ChatListModel list(state(), ui, clock_, home, account_);
  ModelSignals signalLines(list);
  // The notice is newer and stands at 0, so the private thread is row 1. Selection compares the
  // whole pane key; by the friend's sid alone both rows would light up.
  list.open(1);
  EXPECT_EQ(home.paneKeyParts(), (QStringList{"chat", "S-amy", ""}));
  EXPECT_EQ(signalLines.take(), (QStringList{"change 1"})) << "only the opened thread is selected";
  EXPECT_TRUE(list.rows()[1].selected);
  EXPECT_FALSE(list.rows()[0].selected);
  home.close();
  EXPECT_EQ(signalLines.take(), (QStringList{"change 1"}));
}

TEST_F(ChatList, ThePrivateChatIsDeletedOnlyAfterTheQuestion) {
  receive(peer_, 1);
  ChatListModel list(state(), ui, clock_, home, account_);
  EXPECT_EQ(list.menuEntries(0).size(), 2);
  // The answers are used up in order: the first question is declined and the row stays, the second
  // is accepted and the row goes.
  ui.confirmAnswers = {false, true};
  await(list.deleteThread(0));
  EXPECT_EQ(list.rows().size(), 1);
  await(list.deleteThread(0));
  EXPECT_TRUE(list.empty());
  ASSERT_EQ(ui.confirms.size(), 2);
  EXPECT_EQ(ui.confirms[0].title, "删除会话？");
  EXPECT_EQ(ui.confirms[0].content, "将清空与“Bob”在本机的聊天记录，无法恢复。");
}

TEST_F(ChatList, BroadcastsAreNamedByTheirRecipientsAndSortByTheirNewestItemOrTheirCreation) {
  receive(peer_, 1, "bob early");
  // Created half a second after Bob's first message and half a second before his second, so its
  // creation time has a definite place between them. S-gone is no friend of the account and is
  // therefore named as unknown.
  account_->broadcasts.append(models::Broadcast{
      .id = "B-quiet", .at = models::timeFromMilliseconds(clock_.nowMs() + 500), .sids = {"S-amy", "S-gone"}});
  // This broadcast has no creation time of its own, so only the answer received below can lift it
  // to the top.
  account_->broadcasts.append(models::Broadcast{.id = "B-old", .sids = {"S-amy"}});
  receive(peer_, 2, "bob later");
  receive(amy_, 3, "answer", "B-old");

  ChatListModel list(state(), ui, clock_, home, account_);
  EXPECT_EQ(titles(list), (QStringList{"Amy/通知", "Bob", "Amy、未知用户/通知"}))
      << "the old broadcast rises with its newest answer; the quiet one stays at its creation time";
  const ChatListRow& answered = list.rows()[0];
  // Several members may answer in one broadcast row, so the preview names the sender.
  EXPECT_EQ(answered.preview, "Amy: answer");
  EXPECT_EQ(answered.unread, 1);
  EXPECT_FALSE(answered.time.isEmpty());
  const ChatListRow& quiet = list.rows()[2];
  EXPECT_EQ(quiet.preview, "");
  EXPECT_EQ(quiet.time, "") << "no item, no time";
  EXPECT_EQ(quiet.unread, 0);

  list.setFilter("unread");
  EXPECT_EQ(titles(list), (QStringList{"Amy/通知", "Bob"})) << "a broadcast counts its members' unread answers";
  list.setFilter("all");
  list.setSearch("未知");
  EXPECT_EQ(titles(list), (QStringList{"Amy、未知用户/通知"})) << "found by any recipient's name";
}

TEST_F(ChatList, InvitationsAndDraftsComeFirstOnlyWithoutSearchUnderAll) {
  receive(peer_, 1);
  // Three states of an invitation: I1 has no reply yet, I2 was agreed to and waits for the group,
  // and I3 is hidden and must not appear in the list at all.
  account_->groupInvites.append({.id = "I1", .from = "S-amy", .name = "Hikers"});
  account_->groupInvites.append({.id = "I2", .single = true, .from = "S-nobody", .name = "Topic",
                                 .kpState = QByteArray("kp"), .replied = true});
  account_->groupInvites.append({.id = "I3", .hidden = true, .from = "S-amy", .name = "Hidden"});
  // Two are invited and one has accepted, which gives the 1/2 in the preview.
  account_->groupDrafts.append({.id = "D1", .name = "Climbers", .invitees = {"S-amy", "S-bob"},
                                .accepted = {{.sid = "S-amy"}}});
  ChatListModel list(state(), ui, clock_, home, account_);
  EXPECT_EQ(titles(list), (QStringList{"Hikers", "Topic", "Climbers", "Bob"}));

  struct Case {
    int row;
    QString preview;
    QString invite;
    int menuEntries;
  };
  const Case cases[] = {{0, "Amy 邀请你加入群聊", "pending", 0},
                        {1, "已同意，等待 未知用户 创建群 · 单群主群", "accepted", 1},
                        {2, "建群中：1/2 位已同意", "", 0}};
  for (const Case& test : cases) {
    const ChatListRow& row = list.rows()[test.row];
    EXPECT_EQ(row.preview, test.preview);
    EXPECT_EQ(row.invite, test.invite) << test.preview.toStdString();
    EXPECT_EQ(list.menuEntries(test.row).size(), test.menuEntries) << test.preview.toStdString();
    EXPECT_EQ(row.time, "");
    EXPECT_EQ(row.unread, 0);
  }

  list.open(0);
  EXPECT_EQ(home.paneKeyParts(), QStringList()) << "an invitation opens nothing";
  list.open(2);
  EXPECT_EQ(home.paneKeyParts(), (QStringList{"draft", "D1"}));
  EXPECT_TRUE(list.rows()[2].selected);

  // "b" is part of "Climbers", so a plain name search would keep the draft. It disappears all the
  // same, because these rows are left out as soon as there is a search or another filter.
  for (const auto& [search, filter] : {std::pair{"b", "all"}, std::pair{"", "unread"}, std::pair{"", "groups"}}) {
    list.setSearch(search);
    list.setFilter(filter);
    EXPECT_FALSE(titles(list).contains("Climbers")) << search << " " << filter;
    EXPECT_FALSE(titles(list).contains("Hikers")) << search << " " << filter;
  }
  list.setSearch("");
  list.setFilter("all");
  EXPECT_EQ(titles(list), (QStringList{"Hikers", "Topic", "Climbers", "Bob"})) << "back once the search is cleared";

  EXPECT_FALSE(list.canDelete(0)) << "a pending invitation is answered, not swiped away";
  EXPECT_TRUE(list.canDelete(1));
  EXPECT_FALSE(list.canDelete(2));
  // Does nothing for a pending invitation, in line with canDelete. The caller need not ask first.
  list.deleteRow(0);
  EXPECT_FALSE(account_->groupInvites[0].hidden);

  ModelSignals signalLines(list);
  // Picks the first menu entry of row 1. The entry stays in groupInvites with hidden set, so the
  // indexes into that list remain valid while the visible row is removed.
  list.chooseMenu(1, 0);
  EXPECT_TRUE(account_->groupInvites[1].hidden) << "an accepted invitation is deleted by hiding it";
  EXPECT_EQ(signalLines.take(), (QStringList{"remove 1-1"}));
  // With Topic hidden, row 1 would be the draft. Showing it again and notifying the list puts
  // Topic back at row 1 for the swipe below.
  account_->groupInvites[1].hidden = false;
  state().notifyListeners();
  list.deleteRow(1);
  EXPECT_TRUE(account_->groupInvites[1].hidden) << "the swipe's delete hides it as the menu does";
}

TEST_F(ChatList, DeletingAsksFirstAndGoesToTheStateOperationOfTheThreadsKind) {
  receive(peer_, 1, "private");
  receive(amy_, 2, "notice", "B-friend");
  auto group = std::make_shared<models::Group>("G1", 0, QByteArray());
  group->name = "Team";
  // Half a second after the last message, so the group starts on top. Once emptied it stays there,
  // as a group without messages sorts first.
  group->messages().append(fromFriend(3, "group hello", clock_.nowMs() + 500));
  account_->groups.append(group);
  account_->broadcasts.append(models::Broadcast{.id = "B-mine", .sids = {"S-amy"}});
  ChatListModel list(state(), ui, clock_, home, account_);

  struct Case {
    QStringList paneKey;
    QString question;
    QStringList left;  // pane keys' first two parts still listed
  };
  // The cases build on each other: all three run on the same list, so what is left after one is
  // the start of the next. Only the group survives its own deletion, since clearing its messages
  // does not leave it. B-mine has neither a time nor an answer and sorts last.
  const Case cases[] = {
      {{"chat", "S-amy", "B-friend"}, "将清空与“Amy”在本机的聊天记录，无法恢复。", {"group G1", "chat S-peer", "broadcast B-mine"}},
      {{"group", "G1"}, "将清空“Team”在本机的聊天记录，不会退出群聊，无法恢复。", {"group G1", "chat S-peer", "broadcast B-mine"}},
      {{"broadcast", "B-mine"}, "将删除这个通知会话，成员的回复仍在各自的聊天里。", {"group G1", "chat S-peer"}},
  };
  for (const Case& test : cases) {
    // Rows shift with every deletion, so the index is looked up again by pane key for each case.
    const auto at = std::ranges::find(list.rows(), test.paneKey, &ChatListRow::paneKey);
    ASSERT_NE(at, list.rows().end()) << test.paneKey.join(" ").toStdString();
    const int row = static_cast<int>(at - list.rows().begin());
    EXPECT_EQ(list.menuEntries(row).last().toMap().value("label"), "删除会话");
    ui.confirmAnswers = {false, true};
    ui.confirms.clear();
    await(list.deleteThread(row));
    EXPECT_TRUE(std::ranges::find(list.rows(), test.paneKey, &ChatListRow::paneKey) != list.rows().end())
        << "kept when the question is declined";
    // The declined question changed nothing, so the index found above still points at the same
    // thread.
    await(list.deleteThread(row));
    ASSERT_EQ(ui.confirms.size(), 2);
    EXPECT_EQ(ui.confirms[1].title, "删除会话？");
    EXPECT_EQ(ui.confirms[1].content, test.question);
    QStringList left;
    for (const ChatListRow& shown : list.rows()) left << shown.paneKey.mid(0, 2).join(" ");
    EXPECT_EQ(left, test.left) << test.paneKey.join(" ").toStdString();
  }
  EXPECT_TRUE(group->messages().isEmpty()) << "the group keeps its place with no messages";
  EXPECT_EQ(account_->groups.size(), 1) << "the user stays in the group";
  EXPECT_TRUE(account_->broadcasts.isEmpty());
}

TEST_F(ChatList, AFailedInvitationReplyShowsASnackAndFreesTheButtons) {
  account_->groupInvites.append({.id = "I1", .from = "S-amy", .name = "Hikers"});
  ChatListModel list(state(), ui, clock_, home, account_);
  ModelSignals signalLines(list);
  await(list.replyInvite(0, true));
  // Both signals come from the busy flag, set before the reply and cleared after it. If a failure
  // left it set, the invitation could not be answered again.
  EXPECT_EQ(signalLines.take(), (QStringList{"change 0", "change 0"})) << "busy while the reply runs, then free";
  EXPECT_FALSE(list.rows()[0].busy);
  EXPECT_EQ(list.rows()[0].invite, "pending");
  ASSERT_EQ(ui.snacks.size(), 1);
  // Only the fixed beginning is compared; the reason for the failure follows it.
  EXPECT_TRUE(ui.snacks[0].first.startsWith("操作失败：")) << ui.snacks[0].first.toStdString();
}

TEST_F(ChatList, TheNewConversationMenuOpensTheAddFriendPageAndStartsTheFlows) {
  QStringList started;
  // The flows are shared by the whole process, and the ones set below hold a reference to the
  // local list of names. They must be put back before this test ends, or a later call would write
  // to a list that is gone.
  const NewChatFlows saved = newChatFlows();
  newChatFlows() = {
      .newGroup = [&](QObject*, AccountPtr, bool single) { started << (single ? "topic group" : "group"); },
      .newBroadcast = [&](QObject*, AccountPtr) { started << "notice"; },
      .newCall = [&](QObject*, AccountPtr, bool video) { started << (video ? "video call" : "voice call"); },
  };
  ChatListModel list(state(), ui, clock_, home, account_);
  QStringList labels;
  // Six entries but five started flows: adding a contact opens the page "new" in the pane, and the
  // other five each call a flow.
  for (const QVariant& entry : ChatListModel::newChatEntries()) {
    labels << entry.toMap().value("label").toString();
    list.newChat(entry.toMap().value("value").toInt());
  }
  newChatFlows() = saved;
  EXPECT_EQ(labels, (QStringList{"新增联系人", "新增群组", "新增主题群组", "新增通知", "拨打语音", "拨打视频"}));
  EXPECT_EQ(started, (QStringList{"group", "topic group", "notice", "voice call", "video call"}));
  EXPECT_EQ(home.paneKeyParts(), (QStringList{"new", "1"}));
}

TEST_F(ChatList, ChatPageHooksOpenThePaneWhileTheHomeLives) {
  const FriendPtr amy = amy_;
  {
    auto* ownHome = new HomeModel(state());
    new HomeChatPages(*ownHome);
    // Starting from another section is what makes the switch to the chats visible in the check
    // below.
    ownHome->select("contacts");
    chatPageHooks().showChatPage(account_, amy, "B1");
    EXPECT_EQ(ownHome->section(), "chats") << "a conversation opened from elsewhere shows the chats section";
    EXPECT_EQ(ownHome->paneKeyParts(), (QStringList{"chat", "S-amy", "B1"}));
    // With its home gone, the hook no longer leads to a pane, and the next call falls back to the
    // mobile pages.
    delete ownHome;
  }
  // The mobile pages are shared as well. Clearing them first makes the depth of 1 below reliable,
  // and clearing them at the end leaves nothing for other tests.
  mobilePages().clear();
  chatPageHooks().showChatPage(account_, amy, "");  // the default again: the mobile page
  // The fixture's own home has no page hooks attached, so it must stay empty even though it is
  // alive.
  EXPECT_EQ(home.paneKeyParts(), QStringList());
  ASSERT_EQ(mobilePages().depth(), 1);
  EXPECT_EQ(mobilePages().keys().last(), (QStringList{"chat", "S-amy", ""}));
  mobilePages().clear();
}

// The calendar day decides, not a span of 24 hours: 23:59 of the day before is less than 16 hours
// back and still shows as a date. Hours and minutes are padded to two digits, month and day are
// not. All times are built as local times, so the result does not depend on the machine's time
// zone.
TEST(ChatTime, TodayShowsTheClockTimeOtherDaysMonthAndDay) {
  const QDateTime now(QDate(2026, 3, 8), QTime(15, 30));
  EXPECT_EQ(formatTime(models::timeFromMilliseconds(QDateTime(QDate(2026, 3, 8), QTime(9, 5)).toMSecsSinceEpoch()),
                       models::timeFromMilliseconds(now.toMSecsSinceEpoch())),
            "09:05");
  EXPECT_EQ(formatTime(models::timeFromMilliseconds(QDateTime(QDate(2026, 3, 7), QTime(23, 59)).toMSecsSinceEpoch()),
                       models::timeFromMilliseconds(now.toMSecsSinceEpoch())),
            "3/7");
}

}  // namespace
}  // namespace velaro::app::testing
