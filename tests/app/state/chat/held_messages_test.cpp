#include <gtest/gtest.h>

#include "chat_fixture.h"

// After a restart each chat has its log's summary and reads its messages
// when it needs them; until then its list entry, unread count and notices
// are right, and whatever changes the chat sees all of its messages.
namespace velaro::app::testing {
namespace VELARO_FILE_SCOPE {

class HeldMessagesTest : public ChatTest {
 protected:
  HeldMessagesTest() {
    for (int n = 1; n <= 3; ++n) await(state().receiveMessage(account_, peer_, incoming(n, "text " + QString::number(n)), false));
    models::Message::Fields notice = incoming(4, "to everyone").fields();
    notice.notice = "N1";
    await(state().receiveMessage(account_, peer_, models::Message(std::move(notice)), false));
  }
  static QStringList idsOf(const QList<models::Message>& messages) {
    QStringList ids;
    for (const models::Message& message : messages) ids << message.id();
    return ids;
  }
  static QStringList idsOf(std::initializer_list<int> numbers) {
    QStringList ids;
    for (int n : numbers) ids << idOf(n);
    return ids;
  }
};

TEST_F(HeldMessagesTest, TheChatListIsRightBeforeAnyMessageIsRead) {
  const std::int64_t unread = chat()->unread;
  ASSERT_GT(unread, 0);
  reload();
  ASSERT_TRUE(chat()->hasOlder());
  EXPECT_EQ(chat()->messageCount(), 4);
  EXPECT_EQ(chat()->unread, unread);
  EXPECT_EQ(chat()->last()->id(), idOf(4));
  EXPECT_EQ(idsOf(chat()->keyMessages()), idsOf({3, 4}));  // the last private one and the notice
  ASSERT_EQ(chat()->notices().size(), 1);
  EXPECT_EQ(chat()->notices().first().first, "N1");
  EXPECT_TRUE(chat()->hasOlder());

  EXPECT_EQ(idsOf(chat()->messages()), idsOf({1, 2, 3, 4}));
  EXPECT_EQ(chat()->messages()[1].text(), "text 2");
  EXPECT_FALSE(chat()->hasOlder());
}

TEST_F(HeldMessagesTest, AMessageReceivedIntoAHeldChatComesAfterTheOthersAndAnOldOneIsNoNewOne) {
  reload();
  await(state().receiveMessage(account_, peer_, incoming(2, "text 2"), false));  // already there
  await(state().receiveMessage(account_, peer_, incoming(5), false));
  EXPECT_EQ(idsOf(chat()->messages()), idsOf({1, 2, 3, 4, 5}));
  EXPECT_EQ(loggedLines(), 5);
  EXPECT_EQ(idsOf(storedMessages()), idsOf({1, 2, 3, 4, 5}));
}

TEST_F(HeldMessagesTest, AMessageReceivedAfterARestartIsCheckedAgainstTheLogWithoutReadingIt) {
  reload();
  await(state().receiveMessage(account_, peer_, incoming(5), false));
  EXPECT_TRUE(chat()->hasOlder());
  EXPECT_EQ(idsOf(chat()->loaded()), idsOf({5}));
  EXPECT_EQ(chat()->messageCount(), 5);
  EXPECT_EQ(chat()->last()->id(), idOf(5));
  reload();
  await(state().receiveMessage(account_, peer_, incoming(3, "text 3"), false));  // already there
  EXPECT_EQ(loggedLines(), 5);
  EXPECT_EQ(idsOf(storedMessages()), idsOf({1, 2, 3, 4, 5}));
}

TEST_F(HeldMessagesTest, AChangeToAHeldChatRewritesItsWholeLog) {
  reload();
  await(state().deleteMessageLocal(account_, chat(), incoming(2)));
  EXPECT_EQ(idsOf(storedMessages()), idsOf({1, 3, 4}));
  // A restart without any use leaves the log as it was.
  reload();
  EXPECT_EQ(idsOf(storedMessages()), idsOf({1, 3, 4}));
}

}  // namespace
}  // namespace velaro::app::testing
