// The home's contacts column over a real application state: which rows
// show in which order, the search, the selected row, what clicks open and
// the recovery confirmations.
#include <gtest/gtest.h>

#include "contacts_fixture.h"
#include "model_signals.h"
#include "screens/chat/chat_page_hooks.h"
#include "screens/contacts/contact_list_model.h"
#include "screens/contacts/request_notices.h"

namespace velaro::app::testing {
namespace VELARO_FILE_SCOPE {

// Opens the list model over the fixture's account and turns its rows into short strings, so that a
// test can compare the whole column with one expected list. Data arranged before openList() is
// read when the model is built; later changes reach it through the state's notifications.
class ContactList : public ContactsTest {
 protected:
  // The model is built over the fixture's own host, clock and home, so a test reads the effects of
  // a click from home() and ui_. The caller owns the model. home() builds the home model here if
  // the test has not asked for it yet.
  std::unique_ptr<ContactListModel> openList() {
    return std::make_unique<ContactListModel>(state(), ui_, clock_, home(), account_);
  }
  // Each row as kind:title, with the badge of entries that have one.
  static QStringList shown(const ContactListModel& list) {
    QStringList rows;
    for (const ContactRow& row : list.rows()) {
      // A badge of 0 is left out: two received requests give "entry:新的联系人请求/2", while an entry
      // that counts nothing ends after its title.
      rows << row.kind + u':' + row.title + (row.badge > 0 ? u'/' + QString::number(row.badge) : QString());
    }
    return rows;
  }
  // Finds a row by what it opens, so that tests need not know its position. The first match wins.
  // ADD_FAILURE does not end the test; a miss records the failure and returns -1.
  int rowOf(const ContactListModel& list, const QStringList& paneKey) {
    for (int row = 0; row < list.rows().size(); ++row) {
      if (list.rows()[row].paneKey == paneKey) return row;
    }
    ADD_FAILURE() << "no row for " << paneKey.join('/').toStdString();
    return -1;
  }
};

TEST_F(ContactList, RecoveriesEntriesAndContactsShowOnlyWhenThereIsSomethingToShow) {
  peer_->nickname = QStringLiteral("Bob");
  peer_->markChanged();
  struct Case {
    const char* what;
    std::function<void()> arrange;
    QStringList rows;
  };
  // The two cases around kWeek fix the limit to the second: a sent request 604800 seconds old is
  // gone, one 604799 seconds old still shows its entry.
  const Case cases[] = {
      {"friends only", [] {}, {"section:联系人", "contact:Bob"}},
      {"an expired sent request alone shows no entry", [&] { sent("S-x", kWeek); }, {"section:联系人", "contact:Bob"}},
      {"a key renewal is no request", [&] { sent("S-x", 0, true); }, {"section:联系人", "contact:Bob"}},
      {"a waiting sent request shows the entry without a badge",
       [&] { sent("S-x", kWeek - 1); },
       {"entry:新的联系人请求", "section:联系人", "contact:Bob"}},
      {"received requests are counted, sent ones not",
       [&] {
         // The fresh sent request would make the entry appear by itself, but the badge stays at 2,
         // the number of received ones.
         sent("S-x", 10);
         received("S-r1", "r1");
         received("S-r2", "r2");
       },
       {"entry:新的联系人请求/2", "section:联系人", "contact:Bob"}},
      {"disconnected friends are counted and leave the contacts",
       [&] {
         friendNamed("S-d1", "Dan")->connected = false;
         friendNamed("S-d2", "Dee")->connected = false;
       },
       {"entry:断联人/2", "section:联系人", "contact:Bob"}},
      {"a blocked SID is neither a contact nor disconnected",
       [&] {
         // One blocked friend is connected and one is not, so the block has to win over both the
         // contact rows and the count of disconnected friends.
         friendNamed("S-b1", "Ben");
         friendNamed("S-b2", "Bea")->connected = false;
         account_->blocked.insertOrAssign("S-b1", "Ben");
         account_->blocked.insertOrAssign("S-b2", "Bea");
       },
       {"section:联系人", "contact:Bob"}},
      {"recoveries come first, named by the friend or unknown",
       [&] {
         // The peer is in the friend list and lends the recovery its nickname; S-gone is not, so
         // its row takes the placeholder. The received request shows that the entries come after
         // the recoveries and before the contacts.
         recovery(peer_->sid);
         recovery("S-gone");
         received("S-r1", "r1");
       },
       {"section:恢复好友", "recovery:Bob", "recovery:未知用户", "entry:新的联系人请求/1", "section:联系人",
        "contact:Bob"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The cases share one account, so each starts by emptying all that an earlier one may have
    // filled. Only the peer stays, which is why "contact:Bob" ends each expected list.
    account_->friends = {peer_};
    account_->pending = {};
    account_->requests.clear();
    account_->recoveries.clear();
    account_->blocked = {};
    c.arrange();
    // A new model for each case reads the arranged data at once, so no notification is needed
    // here.
    EXPECT_EQ(shown(*openList()), c.rows);
  }
}

// A request that arrives is said at once, wherever the user is, and heard
// with a message's tone by one away from the window.
TEST_F(ContactList, AnArrivingRequestIsAnnouncedOnceByTheRequestersName) {
  // This request must be there before the notices are made: they take what already waits as known
  // and announce only what comes after.
  received("S-old", "old");
  RequestNotices notices(state(), ui_);
  notify();
  EXPECT_TRUE(ui_.snacks.isEmpty()) << "waiting when the notices began: no news";
  EXPECT_TRUE(sound_.incomings.empty());

  received("S-amy", "amy");
  notify();
  // The second notification brings no new request. It would repeat the snack and the tone if the
  // notices did not remember which ones they have announced.
  notify();
  EXPECT_EQ(ui_.snackTexts(), QList<QString>{"amy 请求添加你为好友"}) << "once, by the requester's name";
  const RecordingSound::Incoming tone{IncomingKind::privateMessage, true, true};
  EXPECT_EQ(sound_.incomings, std::vector{tone});
  // Two requests arrive before a single notification, so they are told as a number instead of by
  // name. The recovery added with them must not raise that number to 3.
  received("S-a", "a");
  received("S-b", "");
  recovery(peer_->sid);
  notify();
  EXPECT_EQ(ui_.snackTexts().last(), "收到 2 个新的好友申请") << "the recovery is no request";
  EXPECT_EQ(sound_.incomings.size(), 2u) << "one tone for the two";

  // A newer request of the same person comes under a new id.
  account_->requests.removeIf([](const models::FriendRequest& request) { return request.sid == "S-b"; });
  // The notices see the list without S-b before the person asks again, so the next notification
  // brings a request that is new by its id although the SID is known.
  notify();
  // The new request carries no username and S-b is no friend, so the snack falls back to the
  // placeholder name.
  account_->requests.append({.sid = "S-b", .at = {}, .reqId = QStringLiteral("S-b-again"), .username = {}});
  notify();
  EXPECT_EQ(ui_.snackTexts().last(), "未知用户 请求添加你为好友");
  // Three in all: amy's, the one for two requests and this one. S-old is never announced.
  EXPECT_EQ(ui_.snacks.size(), 3);
}

TEST_F(ContactList, ARecoveryRowTellsHowLongAgoTheFriendAsked) {
  // 7205 seconds are two hours and five seconds; the text counts full hours and drops the rest.
  recovery(peer_->sid, 2 * 3600 + 5);
  const auto list = openList();
  ASSERT_EQ(list->rows()[1].kind, "recovery");
  EXPECT_EQ(list->rows()[1].subtitle, "2小时前，你换设备后对方请求恢复好友");
  EXPECT_EQ(list->rows()[0].action, "全部确认");
  EXPECT_TRUE(list->rows()[1].paneKey.isEmpty()) << "a click on a recovery opens nothing";
  // Row 0 is the heading with the button for all recoveries, row 1 the recovery itself. Its pane
  // key is empty, so opening it must leave the home's pane as it was.
  list->open(1);
  EXPECT_TRUE(home().paneKey().isEmpty());
}

// Without lower-casing, "Bob" and "Zed" would stand before "apple". The comparison goes by
// character and not by a language's alphabet: "ä" comes after "z", and the placeholder of the
// nameless friend after both. "Bob" and "bob" compare equal, so the peer, who was in the list
// first, stays first.
TEST_F(ContactList, ContactsAreSortedByLowerCasedNameWhateverTheOrderOfAdding) {
  peer_->nickname = QStringLiteral("Bob");
  peer_->markChanged();
  friendNamed("S-2", "apple");
  friendNamed("S-3", "", "", "Zed");  // the note names a friend first
  friendNamed("S-4", "");             // no name at all
  friendNamed("S-5", "Äda");
  friendNamed("S-6", "bob");          // the same name keeps the friend list's order
  EXPECT_EQ(shown(*openList()), (QStringList{"section:联系人", "contact:apple", "contact:Bob", "contact:bob",
                                             "contact:Zed", "contact:Äda", "contact:未知用户"}));
}

TEST_F(ContactList, TheSearchMatchesNameUsernameNicknameOrNoteAndHidesEverythingElse) {
  peer_->nickname = QStringLiteral("Bob");
  peer_->markChanged();
  peer_->username = QStringLiteral("bob_k");
  peer_->markChanged();
  // The note is this friend's title, yet the search must also find the nickname and username
  // behind it: "amy" leads to the row 老同学.
  friendNamed("S-2", "Amy", "amy.w", "老同学");
  friendNamed("S-3", "");
  friendNamed("S-4", "Dan")->connected = false;
  recovery(peer_->sid);
  received("S-r", "Bobby");
  const auto list = openList();
  struct Case {
    QString query;
    QStringList rows;
    QString emptyText;
  };
  // The query is trimmed and compared without case: "  BOB_ " becomes "bob_" and matches the
  // username bob_k. During a search the recoveries, the entries and disconnected friends such as
  // Dan are left out, and the contacts heading stays even when nothing matches.
  const Case cases[] = {
      {"", {"section:恢复好友", "recovery:Bob", "entry:新的联系人请求/1", "entry:断联人/1", "section:联系人",
            "contact:Bob", "contact:未知用户", "contact:老同学"},
       "还没有联系人，点右上角加好友"},
      {"  BOB_ ", {"section:联系人", "contact:Bob"}, "没有找到相关联系人"},
      {"同学", {"section:联系人", "contact:老同学"}, "没有找到相关联系人"},
      {"amy", {"section:联系人", "contact:老同学"}, "没有找到相关联系人"},
      {"未知", {"section:联系人", "contact:未知用户"}, "没有找到相关联系人"},
      {"dan", {"section:联系人"}, "没有找到相关联系人"},
  };
  // One model goes through all queries, so each search has to replace the result of the one
  // before.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.query.toStdString());
    list->setSearch(c.query);
    EXPECT_EQ(shown(*list), c.rows);
    EXPECT_EQ(list->emptyText(), c.emptyText);
    // Contacts come last in the list. When the heading is the last row, no contact follows it, and
    // that is when the empty text applies.
    EXPECT_EQ(list->noContacts(), c.rows.last() == "section:联系人");
  }
}

TEST_F(ContactList, TheRowOfThePanesKeyIsSelectedAndOnlyChangedRowsAreSignalled) {
  peer_->nickname = QStringLiteral("Bob");
  peer_->markChanged();
  friendNamed("S-2", "Amy");
  received("S-r", "r");
  // The rows are now the request entry at 0, the heading at 1, Amy at 2 and Bob at 3. The signals
  // expected below use these positions.
  const auto list = openList();
  // Collects every selected row and not just the first, so a highlight left behind on an old row
  // would show up as a second key.
  const auto selected = [&] {
    QStringList keys;
    for (const ContactRow& row : list->rows()) {
      if (row.selected) keys << row.paneKey.join('/');
    }
    return keys;
  };
  ModelSignals changes(*list);
  list->open(rowOf(*list, {"friend", peer_->sid}));
  EXPECT_EQ(home().paneKeyParts(), (QStringList{"friend", peer_->sid}));
  EXPECT_EQ(selected(), QStringList{"friend/S-peer"});
  EXPECT_EQ(changes.take(), QStringList{"change 3"});
  list->open(rowOf(*list, {"requests"}));
  EXPECT_EQ(selected(), QStringList{"requests"}) << "the entry takes over the highlight";
  // Moving the highlight touches two rows: the entry at 0 gains it and Bob at 3 loses it.
  EXPECT_EQ(changes.take(), (QStringList{"change 0", "change 3"}));
  home().close();
  EXPECT_TRUE(selected().isEmpty());

  friendNamed("S-3", "Cat");
  notify();
  // "change 0" still comes from close(), which took the highlight off the entry after the last
  // take(). Cat sorts behind Bob and so goes in at row 4.
  EXPECT_EQ(changes.take(), (QStringList{"change 0", "insert 4-4"})) << "a new friend is one insertion, no reset";
}

TEST_F(ContactList, ClicksAndTheMenuOpenTheirPagesInThePane) {
  HomeChatPages pages(home());
  const auto list = openList();
  list->addFriend();
  EXPECT_EQ(home().paneKeyParts(), (QStringList{"new", "1"}));
  const int row = rowOf(*list, {"friend", peer_->sid});
  const QVariantList entries = list->menuEntries(row);
  ASSERT_EQ(entries.size(), 1);
  EXPECT_EQ(entries[0].toMap().value("label").toString(), "发消息");
  EXPECT_TRUE(list->menuEntries(0).isEmpty()) << "the heading has no menu";
  // The second argument is the position in menuEntries(), so 0 chooses its only entry, 发消息.
  list->chooseMenu(row, 0);
  EXPECT_EQ(home().paneKeyParts(), (QStringList{"chat", peer_->sid, ""}));
  EXPECT_EQ(home().section(), "chats") << "the conversation opens among the chats";
}

TEST_F(ContactList, AContactRowShowsTheLastPrivateMessageAndItsTime) {
  friendNamed("S-2", "Amy");
  await(state().receiveMessage(account_, peer_, incoming(1, "first"), false));
  // The clock moves on between the messages, so the second is also the later one and the row has
  // to replace "first" with "newest".
  clock_.advance(60'000);
  await(state().receiveMessage(account_, peer_, incoming(2, "newest"), false));
  const auto list = openList();
  const ContactRow& withChat = list->rows()[rowOf(*list, {"friend", peer_->sid})];
  EXPECT_EQ(withChat.subtitle, "newest");
  EXPECT_FALSE(withChat.time.isEmpty());
  const ContactRow& without = list->rows()[rowOf(*list, {"friend", "S-2"})];
  EXPECT_EQ(without.subtitle, "");
  EXPECT_EQ(without.time, "") << "a friend without messages has no time text";
}

TEST_F(ContactList, ConfirmingARecoveryWithoutKeysToAnswerMakesTheFriendAtOnce) {
  recovery("S-back");
  const auto list = openList();
  ASSERT_EQ(list->rows()[1].kind, "recovery");
  // Row 1, since the recoveries' heading takes row 0. No intro was set on this recovery, so the
  // confirmation has nothing to answer it with and needs no network.
  await(list->confirmRecoveryNow(1));
  EXPECT_TRUE(account_->recoveries.isEmpty());
  EXPECT_TRUE(ui_.snacks.isEmpty()) << "success says nothing";
  ASSERT_EQ(account_->friends.size(), 2);
  EXPECT_EQ(account_->friends.last()->sid, "S-back");
  // Left are the contacts heading, the peer and S-back; the heading of the recoveries went with
  // its last row. The test calls no notify(): the confirmation itself brings the model up to date.
  EXPECT_EQ(list->rows().size(), 3) << "the recovery rows gave way to the new contact";
}

// With device keys on the account and an intro on each recovery there is an answer to send, and
// offline that sending fails. A failed recovery has to stay in the list so that the user can try
// again.
TEST_F(ContactList, AFailedConfirmationIsReportedOnceWithTheStatesErrorAndKeepsTheRecoveries) {
  giveDummyDeviceKeys(*account_);
  online_ = false;
  const Intro intro{};
  for (const QString sid : {"S-a", "S-b"}) {
    recovery(sid);
    account_->recoveries.last().intro = intro;
  }
  const auto list = openList();
  await(list->confirmAllNow());
  ASSERT_EQ(ui_.snacks.size(), 1) << "every recovery is tried, the failure shown once";
  EXPECT_TRUE(ui_.snacks[0].first.startsWith("确认失败，请稍后重试：")) << ui_.snacks[0].first.toStdString();
  EXPECT_GT(ui_.snacks[0].first.size(), QString("确认失败，请稍后重试：").size()) << "with the reason";
  EXPECT_EQ(account_->recoveries.size(), 2);

  // The single confirmation is a new attempt and reports for itself, which makes the second snack.
  // Row 1 is still the first recovery because nothing was removed.
  await(list->confirmRecoveryNow(1));
  EXPECT_EQ(ui_.snacks.size(), 2);
  EXPECT_EQ(account_->recoveries.size(), 2);
}

}  // namespace
}  // namespace velaro::app::testing
