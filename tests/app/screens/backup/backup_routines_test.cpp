// The steps the backup pages share: which chats are offered, the search
// over a backed-up chat and the names of group senders.
#include <gtest/gtest.h>

#include "app_state_fixture.h"
#include "screens/backup/backup_routines.h"

namespace velaro::app::testing {
namespace VELARO_FILE_SCOPE {

using Fields = models::Message::Fields;

// Calls the shared backup functions directly on an account assembled in memory, without a page or
// a log. This helper numbers the messages so that their ids differ within the run, which lets the
// search test compare results by id. The fixture's other helpers append chats and groups to the
// account, so the order of their calls is the order the functions see. Tests that need a different
// set of chats clear the account's list first.
models::Message message(Fields fields) {
  static int serial = 0;
  fields.id = QStringLiteral("m%1").arg(++serial);
  return models::Message(std::move(fields));
}

class BackupRoutines : public AppStateTest {
 protected:
  BackupRoutines() {
    identity_ = addIdentity(QStringLiteral("m1"));
    account_ = addAccount(*identity_, QStringLiteral("u1"));
  }

  ConversationPtr chatHolding(const QString& sid, const QList<Fields>& messages) {
    auto chat = std::make_shared<models::Conversation>(addFriend(*account_, sid));
    // The fields are copied into message(), which sets the id on its own copy and leaves the case
    // tables unchanged.
    for (const Fields& fields : messages) chat->messages().append(message(fields));
    account_->conversations.append(chat);
    return chat;
  }

  // Unlike a conversation, the group starts without a friend; its known sender names are filled in
  // by the test that needs them.
  GroupPtr groupHolding(const QString& gid, const QList<Fields>& messages) {
    auto group = std::make_shared<models::Group>(gid, 0, QByteArray());
    for (const Fields& fields : messages) group->messages().append(message(fields));
    account_->groups.append(group);
    return group;
  }

  MasterPtr identity_;
  AccountPtr account_;
};

TEST_F(BackupRoutines, AChatIsOfferedWhenOneOfItsMessagesCouldBeAnswered) {
  const struct {
    const char* what;
    QList<Fields> messages;
    bool offered;
  } cases[] = {
      {"nothing in it", {}, false},
      {"only burn after reading", {{.text = "soon gone", .burnTtl = 10}}, false},
      {"only a system note", {{.text = "joined", .system = true}}, false},
      {"only recalled", {{.text = "oops", .recalled = true}}, false},
      {"only burned", {{.text = "read", .burned = models::BurnEnd::viewed}}, false},
      {"only PIN-sealed", {{.sealed = QByteArray("box")}}, true},
      {"one plain message among notes", {{.text = "joined", .system = true}, {.text = "hi"}}, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Removes the chat of the previous case, since the account is shared by the rounds.
    account_->conversations.clear();
    const ConversationPtr chat = chatHolding(QStringLiteral("S-a"), c.messages);
    EXPECT_EQ(backupableThreads(*account_).contains(chat), c.offered);
  }
}

TEST_F(BackupRoutines, ConversationsComeBeforeGroupsEachInTheAccountsOrder) {
  // Added before the two conversations yet expected last, so the result cannot simply follow the
  // order of creation.
  const GroupPtr club = groupHolding(QStringLiteral("G1"), {{.text = "hello club"}});
  const ConversationPtr bob = chatHolding(QStringLiteral("S-bob"), {{.text = "hi"}});
  // Holds just a system note, so this group must be missing from the result.
  groupHolding(QStringLiteral("G2"), {{.text = "x", .system = true}});
  const ConversationPtr amy = chatHolding(QStringLiteral("S-amy"), {{.text = "yo"}});
  // Bob comes before Amy because his chat was added first; there is no sorting by name.
  EXPECT_EQ(backupableThreads(*account_), (QList<ThreadPtr>{bob, amy, club}));
}

TEST_F(BackupRoutines, TheSearchFoldsCaseTrimsAndLooksIntoFileNames) {
  MediaInfo report;
  report.name = QStringLiteral("Q3-Report.PDF");
  const QList<models::Message> messages{message({.text = "Hello there"}), message({.media = report}),
                                        message({.text = "see you"})};
  const struct {
    const char* search;
    // Indexes into the messages above, in the order in which they should be returned.
    QList<int> kept;
  } cases[] = {
      {"", {0, 1, 2}},       {"   ", {0, 1, 2}}, {"HELLO", {0}},  {"  report ", {1}},
      {"e", {0, 1, 2}},      {"pdf", {1}},       {"nowhere", {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.search);
    QStringList expected;
    for (const int index : c.kept) expected.append(messages[index].id());
    QStringList found;
    for (const models::Message& kept : filterBackupMessages(messages, QString::fromUtf8(c.search))) found.append(kept.id());
    EXPECT_EQ(found, expected);
  }
}

TEST_F(BackupRoutines, AGroupSenderIsNamedByFriendThenByTheFirstGroupThatKnowsTheName) {
  FriendPtr bob = addFriend(*account_, QStringLiteral("S-bob"));
  bob->nickname = QStringLiteral("Bob");
  const GroupPtr first = groupHolding(QStringLiteral("G1"), {});
  const GroupPtr second = groupHolding(QStringLiteral("G2"), {});
  // A friend's nickname wins over the name a group has for the same person, so the result is "Bob"
  // and not "Bobby".
  first->names.insertOrAssign(QStringLiteral("S-bob"), QStringLiteral("Bobby"));
  // An empty name does not count as known; the search goes on to the second group and finds "Cat".
  first->names.insertOrAssign(QStringLiteral("S-cat"), QString());
  second->names.insertOrAssign(QStringLiteral("S-cat"), QStringLiteral("Cat"));
  second->names.insertOrAssign(QStringLiteral("S-dan"), QStringLiteral("Dan"));
  // Both groups name S-dan, and the first group in the account decides. Its entry is made later
  // than the other one, so the order of entry plays no part.
  first->names.insertOrAssign(QStringLiteral("S-dan"), QStringLiteral("Daniel"));
  const struct {
    const char* sid;
    const char* name;
  } cases[] = {
      {"S-bob", "Bob"},
      {"S-cat", "Cat"},
      {"S-dan", "Daniel"},
      {"S-eve", "未知用户"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.sid);
    EXPECT_EQ(backupSenderName(*account_, QString::fromUtf8(c.sid)), QString::fromUtf8(c.name));
  }
}

}  // namespace
}  // namespace velaro::app::testing
