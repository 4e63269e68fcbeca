/*
 * Checks a conversation in memory: its pin and reaction marks, finding messages by id, the views
 * drawn from its message list, and older history that stays in the log until it is needed. For the
 * history tests, LogInMemory plays the log and HeldThread hands it to a conversation together with
 * its key records. The log counts its reads, which shows whether a question was answered from
 * marks and key records or made the thread read further back.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "models/friends.h"
#include "models/message_json.h"
#include "models/thread.h"

namespace velaro::app::models {
namespace VELARO_FILE_SCOPE {

// A message with a notice is listed under that notice; one without it is private. The time can be
// left out where only the id matters.
Message message(QString id, std::int64_t atSeconds = 0, QString notice = {}) {
  return Message({.id = std::move(id), .at = timeFromSeconds(atSeconds), .notice = std::move(notice)});
}

Conversation conversation() { return Conversation(std::make_shared<Friend>("peer")); }

// Takes a forwarding reference, so it accepts plain lists as well as lazy views, including views
// that cannot be iterated when const.
QList<QString> idsOf(auto&& messages) {
  QList<QString> ids;
  for (const Message& m : messages) ids.append(m.id());
  return ids;
}

// The higher ts wins, and on equal ts the greater op. Both marks have ts 100, so "b" beats "a" and
// the thread ends unpinned in either order. The result of applyPin tells whether the mark was
// taken, which is false for an older mark.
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
  // A higher ts wins even with a smaller op, so the op matters only in a tie.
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

  // The order of the list is not that of arrival, as the smiley was applied before OK. The thumb
  // is missing because its only holder took it back, and s2 stays under OK because its removal was
  // older than its mark.
  const Thread::ReactionList expected{{"OK", {"s2", "s1"}}, {"😊", {"s1"}}};
  EXPECT_EQ(thread.reactionsOf("m"), expected);
}

TEST(ThreadMarks, PinnedHoldsTheTenNewestPinsOn) {
  Conversation thread = conversation();
  // The marks get ts 100 to 111, so a higher id means a newer pin.
  for (int i = 0; i < 12; ++i) {
    const QString id = QString::number(i);
    thread.messages().append(message(id));
    thread.applyPin(id, {.on = true, .ts = 100 + i, .op = "p"});
  }
  thread.applyPin("11", {.on = false, .ts = 500, .op = "u"});  // unpinned marks never count
  thread.applyPin("gone", {.on = true, .ts = 900, .op = "p"});  // a mark without its message adds nothing

  // Nine ids, not ten: the mark of the absent message is the newest and takes one of the ten
  // places, and 10 down to 2 fill the others. That pushes 1 out, although it is pinned and its
  // message is there.
  EXPECT_EQ(idsOf(thread.pinned()), (QList<QString>{"10", "9", "8", "7", "6", "5", "4", "3", "2"}));
  EXPECT_TRUE(thread.isPinned("2"));
  EXPECT_FALSE(thread.isPinned("1"));  // pinned, but not among the ten newest marks
  EXPECT_FALSE(thread.isPinned("11"));

  thread.messages().append(message("10"));  // an id present twice is pinned once
  EXPECT_EQ(idsOf(thread.pinned()).count("10"), 1);
}

// Finding by id after each way the messages change, the look-up made
// before the change.
TEST(ThreadFind, FindsTheNewestWithTheIdAfterEveryChange) {
  Conversation thread = conversation();
  // Turns a missing message into -1 s, a time no message here has, so a failed look-up shows as a
  // failed comparison and not as a null dereference.
  const auto atOf = [&](const QString& id) {
    const Message* found = thread.find(id);
    return found ? found->at() : timeFromSeconds(-1);
  };
  thread.append(message("a", 1));
  thread.append(message("b", 2));
  EXPECT_EQ(atOf("a"), timeFromSeconds(1));
  EXPECT_EQ(thread.find("c"), nullptr);
  thread.append(message("c", 3));
  thread.append(message("a", 4));
  EXPECT_EQ(atOf("c"), timeFromSeconds(3));
  EXPECT_EQ(atOf("a"), timeFromSeconds(4));
  // Removes the newest message with this id, the one at 4 s, so the older one at 1 s must be found
  // again.
  thread.takeBack("a");
  EXPECT_EQ(atOf("a"), timeFromSeconds(1));
  EXPECT_EQ(atOf("c"), timeFromSeconds(3));
  // From here on the list is changed directly through messages(), so find cannot count on append
  // and takeBack alone to keep its look-up right.
  thread.messages().removeIf([](const Message& m) { return m.id() == u"a"; });
  EXPECT_EQ(thread.find("a"), nullptr);
  EXPECT_EQ(atOf("c"), timeFromSeconds(3));
  thread.messages().prepend(message("z", 0));
  // The list is now z, b, c, so this overwrites c in place without changing the length. After it,
  // d must be found and c must not.
  thread.messages()[2] = message("d", 5);
  EXPECT_EQ(atOf("z"), timeFromSeconds(0));
  EXPECT_EQ(atOf("d"), timeFromSeconds(5));
  EXPECT_EQ(thread.find("c"), nullptr);
  EXPECT_EQ(atOf("b"), timeFromSeconds(2));
}

TEST(ConversationViews, NoticesAndPrivateMessages) {
  Conversation thread = conversation();
  thread.messages() = {message("p1", 1), message("a1", 2, "A"), message("b1", 3, "B"), message("a2", 4, "A"),
                     message("p2", 5)};
  EXPECT_EQ(idsOf(thread.privateMessages()), (QList<QString>{"p1", "p2"}));
  EXPECT_EQ(idsOf(thread.noticeMessages("A")), (QList<QString>{"a1", "a2"}));
  // One pair for each notice, holding its latest message: a2 and not a1 for A.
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
  // The view was made when there were two private messages. Counting three shows that it reads the
  // thread on each pass and holds no copy, so it must not outlive the thread.
  EXPECT_EQ(std::ranges::distance(privateView), 3);
}

// A thread's log in memory, one record a line of kLine bytes, read from
// its end; it knows which ids its unread records hold.
class LogInMemory final : public OlderRecords {
 public:
  // Only turns the index of a record into a position. HeldThread places its key records with the
  // same factor, so they can be compared with end().
  static constexpr qint64 kLine = 100;
  // Records below unread_ are still to be read. The boundary starts past the last record and only
  // moves down.
  explicit LogInMemory(const QList<QByteArray>& records) : records_(records), unread_(records.size()) {}

  // Hands out the newest unread records, oldest first, and lowers the boundary beneath them. With
  // 8 unread and a count of 2 it returns indexes 6 and 7 and leaves 6; when fewer are left than
  // asked for, it stops at 0.
  MessageRecords read(const SecretBytes&, qsizetype count) override {
    ++reads;
    const qsizetype from = std::max<qsizetype>(0, unread_ - count);
    MessageRecords page;
    for (qsizetype i = from; i < unread_; ++i) page.append(records_[i]);
    unread_ = from;
    return page;
  }
  qint64 end() const override { return unread_ * kLine; }
  bool done() const override { return unread_ == 0; }
  qsizetype left() const override { return unread_; }
  // Searches only the unread part, and includes the closing quote in what it looks for, so m1 does
  // not match m10. This relies on records being written without a space after the colon.
  bool mayHold(const SecretBytes&, const QString& id) override {
    const QByteArray key = "\"id\":\"" + id.toUtf8() + "\"";
    return std::any_of(records_.begin(), records_.begin() + unread_,
                       [&](const QByteArray& record) { return record.contains(key); });
  }
  // A plain search for the text, so it may also say yes to a url that is just the beginning of a
  // longer one.
  bool mayName(const SecretBytes&, const QString& url) override {
    return std::any_of(records_.begin(), records_.begin() + unread_,
                       [&](const QByteArray& record) { return record.contains(url.toUtf8()); });
  }

  int reads = 0;

 private:
  QList<QByteArray> records_;
  qsizetype unread_;
};

QByteArray recordOf(const Message& m) { return jsonBytes(messageToJson(m)); }

// A conversation whose log holds the messages; the key records are the ones
// named, as the log's summary names them.
struct HeldThread {
  Conversation thread = conversation();
  // The conversation owns the log once it is handed over, so this pointer is good only as long as
  // the conversation keeps it.
  LogInMemory* log = nullptr;
  int faults = 0;

  HeldThread(const QList<QByteArray>& records, const QList<QString>& keyIds) {
    thread.hk = SecretBytes::copyOf(QByteArray(32, 1));
    QList<PlacedRecord> key;
    for (qsizetype i = 0; i < records.size(); ++i) {
      for (const QString& id : keyIds) {
        // The position is the index times kLine, so record 4 stands at 400, in the same units as
        // end().
        if (records[i].contains("\"id\":\"" + id.toUtf8() + "\"")) key.append({i * LogInMemory::kLine, records[i]});
      }
    }
    auto older = std::make_unique<LogInMemory>(records);
    // Taken before the move in the next step, which leaves older empty.
    log = older.get();
    // The handler captures this, so a HeldThread has to stay where it was built; a copy would
    // still count into the first one.
    thread.holdHistory(std::move(older), key, [this](std::exception_ptr) { ++faults; });
  }
};

// Message number i has the id "m" followed by i and a time of i seconds, so the expected time
// follows from the id.
QList<QByteArray> numbered(int count) {
  QList<QByteArray> records;
  for (int i = 0; i < count; ++i) records.append(recordOf(message("m" + QString::number(i), i)));
  return records;
}

TEST(OlderHistory, TheListsAndSweepsUseTheKeyMessagesUntilMoreIsRead) {
  QList<QByteArray> records{R"({"id":1})"};  // no message: reported once it is read
  for (const Message& m : {message("p1", 1), message("a1", 2, "A"),
                           Message({.id = "burns", .at = timeFromSeconds(3), .burnTtl = 10}),
                           Message({.id = "owes", .at = timeFromSeconds(4), .receiptPending = true}),
                           message("p2", 5), message("p4", 7), message("a2", 8, "A")})
    records.append(recordOf(m));
  HeldThread held(records, {"a1", "burns", "owes", "p4", "a2"});
  Conversation& thread = held.thread;

  EXPECT_TRUE(thread.hasOlder());
  // Counts records, not messages: seven messages and the unreadable record make 8 as long as
  // nothing has been read.
  EXPECT_EQ(thread.messageCount(), 8);
  EXPECT_EQ(idsOf(thread.keyMessages()), (QList<QString>{"a1", "burns", "owes", "p4", "a2"}));
  EXPECT_EQ(thread.last()->id(), "a2");
  ASSERT_EQ(thread.notices().size(), 1);
  EXPECT_EQ(thread.notices().first().second.id(), "a2");
  // Everything asked so far, including the last message and the notices, was answered from the key
  // records.
  EXPECT_EQ(held.log->reads, 0);

  // The newest page, and a message after it: the key messages of both parts.
  EXPECT_EQ(thread.readOlder(2), 2);
  EXPECT_EQ(idsOf(thread.loaded()), (QList<QString>{"p4", "a2"}));
  thread.append(message("p5", 9));
  // The unread part still gives a1, burns and owes from the key records, while the loaded part is
  // judged by its own messages. There p5 is now the latest private message, so p4 drops out.
  EXPECT_EQ(idsOf(thread.keyMessages()), (QList<QString>{"a1", "burns", "owes", "a2", "p5"}));
  EXPECT_EQ(thread.messageCount(), 9);
  thread.takeBack("p5");
  EXPECT_EQ(thread.last()->id(), "a2");
  EXPECT_EQ(held.faults, 0);

  // All of it once the messages themselves are asked for.
  EXPECT_EQ(idsOf(thread.messages()), (QList<QString>{"p1", "a1", "burns", "owes", "p2", "p4", "a2"}));
  EXPECT_FALSE(thread.hasOlder());
  EXPECT_EQ(held.faults, 1);
  // With nothing left unread, the key messages are simply all messages, p1 and p2 included.
  EXPECT_EQ(idsOf(thread.keyMessages()), idsOf(thread.messages()));
}

TEST(OlderHistory, FindingAMessageReadsBackOnlyAsFarAsIt) {
  HeldThread held(numbered(1000), {"m999"});
  // Const does not keep the thread from loading: find reads older pages through this reference,
  // and the loaded part grows.
  const Conversation& thread = held.thread;
  // Not a key message, so the log has to be read. A single page reaches it and stays well short of
  // all 1000.
  ASSERT_NE(thread.find("m990"), nullptr);
  EXPECT_EQ(held.log->reads, 1);
  EXPECT_LT(thread.loaded().size(), 1000);
  EXPECT_EQ(thread.find("m995")->id(), "m995");  // read already
  EXPECT_EQ(held.log->reads, 1);
  // An id the log does not hold reads nothing.
  EXPECT_EQ(thread.find("elsewhere"), nullptr);
  EXPECT_EQ(held.log->reads, 1);
  // Close to the start of the log, so this reads nearly all of it. Pages bring more than the
  // message asked for, which is why the list then begins at m0.
  EXPECT_EQ(thread.find("m3")->at(), timeFromSeconds(3));
  EXPECT_EQ(idsOf(thread.loaded()).first(4), (QList<QString>{"m0", "m1", "m2", "m3"}));
}

TEST(OlderHistory, PinsAreKnownWithoutReadingAndTheirMessagesReadBackToThem) {
  HeldThread held(numbered(1000), {"m999"});
  Conversation& thread = held.thread;
  // The marks are applied while both messages are still unread, and applying them does not load
  // anything.
  thread.applyPin("m5", {.on = true, .ts = 100, .op = "p"});
  thread.applyPin("m998", {.on = true, .ts = 200, .op = "p"});
  EXPECT_TRUE(thread.isPinned("m5"));
  EXPECT_FALSE(thread.isPinned("m6"));
  EXPECT_EQ(held.log->reads, 0);
  // Here the messages themselves are needed, so the thread reads back as far as m5. The newer mark
  // comes first, ts 200 before ts 100.
  EXPECT_EQ(idsOf(thread.pinned()), (QList<QString>{"m998", "m5"}));
}

TEST(OlderHistory, AThreadThatHoldsMessagesAlreadyReadsItsHistoryAtOnceAfterThem) {
  Conversation thread = conversation();
  thread.hk = SecretBytes::copyOf(QByteArray(32, 1));
  thread.append(message("first"));
  // No key records are passed, and none are needed: by the time this returns the history has been
  // read in full.
  thread.holdHistory(std::make_unique<LogInMemory>(numbered(3)), {}, [](std::exception_ptr) {});
  EXPECT_FALSE(thread.hasOlder());
  EXPECT_EQ(idsOf(thread.messages()), (QList<QString>{"first", "m0", "m1", "m2"}));

  // A log without records leaves nothing to wait for, so there is no older part and the last
  // message is null.
  Conversation empty = conversation();
  empty.holdHistory(std::make_unique<LogInMemory>(QList<QByteArray>{}), {}, [](std::exception_ptr) {});
  EXPECT_FALSE(empty.hasOlder());
  EXPECT_EQ(empty.last(), nullptr);
}

}  // namespace
}  // namespace velaro::app::models
