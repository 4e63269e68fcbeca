#include <gtest/gtest.h>

#include <algorithm>

#include "models/friends.h"
#include "models/message_json.h"
#include "models/thread.h"

namespace velaro::app::models {
namespace VELARO_FILE_SCOPE {

Message message(QString id, std::int64_t atSeconds = 0, QString notice = {}) {
  return Message({.id = std::move(id), .at = timeFromSeconds(atSeconds), .notice = std::move(notice)});
}

Conversation conversation() { return Conversation(std::make_shared<Friend>("peer")); }

QList<QString> idsOf(auto&& messages) {
  QList<QString> ids;
  for (const Message& m : messages) ids.append(m.id());
  return ids;
}

TEST(ThreadMarks, PinsConvergeWhateverOrderTheyArriveIn) {
  const PinMark pinA{.on = true, .ts = 100, .op = "a"};
  const PinMark unpinB{.on = false, .ts = 100, .op = "b"};
  Conversation inOrder = conversation();
  Conversation reversed = conversation();
  EXPECT_TRUE(inOrder.applyPin("m", pinA));
  EXPECT_TRUE(inOrder.applyPin("m", unpinB));
  EXPECT_TRUE(reversed.applyPin("m", unpinB));
  EXPECT_FALSE(reversed.applyPin("m", pinA));
  EXPECT_FALSE(inOrder.applyPin("m", unpinB));  // the same mark again
  EXPECT_FALSE(inOrder.pins.find("m")->on);
  EXPECT_FALSE(reversed.pins.find("m")->on);
  EXPECT_TRUE(inOrder.applyPin("m", {.on = true, .ts = 101, .op = "a"}));
}

TEST(ThreadMarks, ReactionsListOnlyTheQuickOnesThatSomeoneHolds) {
  Conversation thread = conversation();
  EXPECT_TRUE(thread.reactionsOf("m").isEmpty());
  EXPECT_TRUE(thread.applyReaction("m", "🦄", "s1", {.on = true, .ts = 1, .op = "a"}));
  EXPECT_TRUE(thread.reactionsOf("m").isEmpty());  // stored, never listed
  EXPECT_TRUE(thread.reactions.find("m")->contains("🦄"));

  thread.applyReaction("m", "😊", "s1", {.on = true, .ts = 1, .op = "a"});
  thread.applyReaction("m", "OK", "s2", {.on = true, .ts = 2, .op = "a"});
  thread.applyReaction("m", "OK", "s1", {.on = true, .ts = 3, .op = "a"});
  thread.applyReaction("m", "👍", "s3", {.on = true, .ts = 4, .op = "a"});
  EXPECT_TRUE(thread.applyReaction("m", "👍", "s3", {.on = false, .ts = 5, .op = "a"}));
  EXPECT_FALSE(thread.applyReaction("m", "OK", "s2", {.on = false, .ts = 1, .op = "z"}));  // older

  const Thread::ReactionList expected{{"OK", {"s2", "s1"}}, {"😊", {"s1"}}};
  EXPECT_EQ(thread.reactionsOf("m"), expected);
}

TEST(ThreadMarks, PinnedHoldsTheTenNewestPinsOn) {
  Conversation thread = conversation();
  for (int i = 0; i < 12; ++i) {
    const QString id = QString::number(i);
    thread.messages().append(message(id));
    thread.applyPin(id, {.on = true, .ts = 100 + i, .op = "p"});
  }
  thread.applyPin("11", {.on = false, .ts = 500, .op = "u"});  // unpinned marks never count
  thread.applyPin("gone", {.on = true, .ts = 900, .op = "p"});  // a mark without its message adds nothing

  EXPECT_EQ(idsOf(thread.pinned()), (QList<QString>{"10", "9", "8", "7", "6", "5", "4", "3", "2"}));
  EXPECT_TRUE(thread.isPinned("2"));
  EXPECT_FALSE(thread.isPinned("1"));  // pinned, but not among the ten newest marks
  EXPECT_FALSE(thread.isPinned("11"));

  thread.messages().append(message("10"));  // an id present twice gives both messages
  EXPECT_EQ(idsOf(thread.pinned()).count("10"), 2);
}

TEST(ConversationViews, NoticesAndPrivateMessages) {
  Conversation thread = conversation();
  thread.messages() = {message("p1", 1), message("a1", 2, "A"), message("b1", 3, "B"), message("a2", 4, "A"),
                     message("p2", 5)};
  EXPECT_EQ(idsOf(thread.privateMessages()), (QList<QString>{"p1", "p2"}));
  EXPECT_EQ(idsOf(thread.noticeMessages("A")), (QList<QString>{"a1", "a2"}));
  const auto notices = thread.notices();
  ASSERT_EQ(notices.size(), 2);
  EXPECT_EQ(notices[0].first, "A");
  EXPECT_EQ(notices[0].second.id(), "a2");
  EXPECT_EQ(notices[1].first, "B");
  EXPECT_EQ(thread.storeKey(), "peer");
  EXPECT_EQ(thread.last()->id(), "p2");

  // The views follow the thread.
  auto privateView = thread.privateMessages();
  thread.messages().append(message("p3", 6));
  EXPECT_EQ(std::ranges::distance(privateView), 3);
}

// A log's records, the last of which is no message.
MessageRecords recordsOf(const QList<Message>& messages) {
  MessageRecords records;
  for (const Message& m : messages) records.append(jsonBytes(messageToJson(m)));
  records.append(R"({"id":1})");
  return records;
}

TEST(HeldRecords, TheListsReadOnlyKeyMessagesUntilTheThreadIsFirstUsed) {
  const QList<Message> logged{
      message("p1", 1),
      message("a1", 2, "A"),
      Message({.id = "burns", .at = timeFromSeconds(3), .burnTtl = 10}),
      Message({.id = "owes", .at = timeFromSeconds(4), .receiptPending = true}),
      message("p2", 5),
      Message({.id = "p3", .at = timeFromSeconds(6), .text = "notice"}),  // looks like a key, is none
      message("p4", 7),
      message("a2", 8, "A"),
  };
  Conversation thread = conversation();
  int faults = 0;
  thread.holdRecords(recordsOf(logged), [&](std::exception_ptr) { ++faults; });

  EXPECT_TRUE(thread.holdsRecords());
  EXPECT_EQ(thread.messageCount(), 9);
  EXPECT_EQ(idsOf(thread.keyMessages()), (QList<QString>{"a1", "burns", "owes", "p4", "a2"}));
  EXPECT_EQ(thread.last()->id(), "a2");
  ASSERT_EQ(thread.notices().size(), 1);
  EXPECT_EQ(thread.notices().first().second.id(), "a2");
  EXPECT_EQ(faults, 0);

  // First use reads them all, once, and reports the record that is no message.
  EXPECT_EQ(idsOf(thread.messages()), idsOf(logged));
  EXPECT_FALSE(thread.holdsRecords());
  EXPECT_EQ(faults, 1);
  EXPECT_EQ(idsOf(thread.keyMessages()), idsOf(logged));
  thread.messages().append(message("p5", 9));
  EXPECT_EQ(thread.last()->id(), "p5");
  EXPECT_EQ(faults, 1);
}

TEST(HeldRecords, ThreadsThatHoldMessagesAlreadyReadRecordsAtOnceAfterThem) {
  Conversation thread = conversation();
  thread.messages().append(message("first"));
  thread.holdRecords(recordsOf({message("p1"), message("p2")}), [](std::exception_ptr) {});
  EXPECT_FALSE(thread.holdsRecords());
  EXPECT_EQ(idsOf(thread.messages()), (QList<QString>{"first", "p1", "p2"}));

  Conversation empty = conversation();
  empty.holdRecords({}, [](std::exception_ptr) {});
  EXPECT_FALSE(empty.holdsRecords());
  EXPECT_EQ(empty.last(), nullptr);
}

}  // namespace
}  // namespace velaro::app::models
