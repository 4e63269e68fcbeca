/*
 * Checks the commands on single messages and on a chat's contents: recall, edit, pin, react,
 * nudge, delete and read marks. Messages are mostly placed straight into the chat, the command
 * runs against a demo friend, and the test then reads the chat, or storedMessages for what
 * survives a restart. One test takes the demo mark away to see every send refused.
 */
#include <gtest/gtest.h>

#include "chat_fixture.h"
#include "support/log_capture.h"

namespace velaro::app::testing {
namespace VELARO_FILE_SCOPE {

class MessageOpsTest : public DemoChatTest {
 protected:
  // Puts an outgoing message into the chat without sending it; age moves its time back from the
  // clock's present.
  models::Message sent(int n, const QString& text, std::chrono::seconds age = {}) {
    models::Message message({.id = idOf(n), .out = true, .at = models::timeFromMilliseconds(clock_.nowMs()) - age,
                             .text = text});
    chat()->messages().append(message);
    return message;
  }
};

TEST_F(MessageOpsTest, ARecallWithinTheDayLeavesAStubAndOneADayOldIsRefused) {
  // A day has 86,400 seconds: one second less may still be recalled, exactly a day may not.
  const models::Message young = sent(1, "young", std::chrono::seconds(86'399));
  const models::Message old = sent(2, "old", std::chrono::seconds(86'400));
  await(state().recallMessage(account_, peer_, young));
  await(state().recallMessage(account_, peer_, old));
  EXPECT_TRUE(chat()->messages()[0].recalled());
  EXPECT_FALSE(chat()->messages()[1].recalled());
  const QList<models::Message> stored = storedMessages();
  EXPECT_TRUE(stored[0].recalled());
}

TEST_F(MessageOpsTest, AnEditOfTheSameOrAnEmptyTextOrAnUneditableMessageChangesNothing) {
  const models::Message plain = sent(1, "plain");
  models::Message burning = sent(2, "burning");
  // The message is changed by copying its fields, setting the timer and building a new one. The
  // chat still holds the version without a timer, so its entry has to be replaced as well.
  burning = models::Message([&] {
    auto fields = burning.fields();
    fields.burnTtl = 10;
    return fields;
  }());
  chat()->messages()[1] = burning;
  for (const QString& text : {QString("plain"), QString()}) await(state().editMessage(account_, peer_, plain, text));
  await(state().editMessage(account_, peer_, burning, "changed"));
  // An editTs of 0 means never edited, so neither the same text nor the empty one left a trace.
  EXPECT_EQ(chat()->messages()[0].editTs(), 0);
  EXPECT_EQ(chat()->messages()[1].text(), "burning");

  // A trailing space is enough to make the text a different one; the edit keeps it and does not
  // trim.
  await(state().editMessage(account_, peer_, plain, "plain "));
  EXPECT_EQ(chat()->messages()[0].text(), "plain ");
  EXPECT_EQ(chat()->messages()[0].editTs(), clock_.nowMs());
  EXPECT_EQ(storedMessages()[0].text(), "plain ");
}

TEST_F(MessageOpsTest, PinThenUnpinAndReactThenWithdrawEndWithTheLaterMark) {
  const models::Message message = sent(1, "m");
  await(state().pinMessage(account_, peer_, message, true));
  EXPECT_TRUE(chat()->isPinned(idOf(1)));
  // Marks carry their time, and the later one wins. Without this step both would fall on the same
  // millisecond and the order would not be decided by time.
  clock_.advance(1);
  await(state().pinMessage(account_, peer_, message, false));
  EXPECT_FALSE(chat()->isPinned(idOf(1)));
  await(state().reactToMessage(account_, peer_, message, "👍", true));
  clock_.advance(1);
  await(state().reactToMessage(account_, peer_, message, "👍", false));
  EXPECT_TRUE(chat()->reactionsOf(idOf(1)).isEmpty());
  // Unpinning keeps the entry in pins, switched off and with its author, so presence in pins does
  // not mean pinned; isPinned tells that.
  EXPECT_EQ(chat()->pins.find(idOf(1))->by, account_->sid());

  models::Message system({.id = idOf(2), .text = "note", .system = true});
  await(state().pinMessage(account_, peer_, system, true));
  EXPECT_FALSE(chat()->pins.contains(idOf(2)));
}

TEST_F(MessageOpsTest, NudgesToTheSameFriendWithinTwoSecondsAreDropped) {
  await(state().nudgeFriend(account_, peer_));
  clock_.advance(1'000);
  await(state().nudgeFriend(account_, peer_));
  // Now exactly 2,000 ms after the first nudge, which is enough. The dropped one at 1,000 ms did
  // not start the wait anew, so two notes remain.
  clock_.advance(1'000);
  await(state().nudgeFriend(account_, peer_));
  ASSERT_EQ(chat()->messages().size(), 2);
  for (const models::Message& note : chat()->messages()) {
    EXPECT_TRUE(note.system());
    EXPECT_TRUE(note.id().startsWith("nudge-"));
    EXPECT_EQ(note.mentions(), (QList<QString>{account_->sid(), peer_->sid}));
  }
}

TEST_F(MessageOpsTest, LocalDeletesTakeThePinAndTheCacheButKeepReactions) {
  MediaInfo media;
  media.kind = "image";
  media.url = "https://relay/blob/shared";
  models::Message photo({.id = idOf(1), .out = true, .media = media});
  // Both messages refer to the same attachment, so its cached blob may go only with the second of
  // them.
  models::Message again({.id = idOf(2), .out = true, .media = media});
  chat()->messages().append(photo);
  chat()->messages().append(again);
  sent(3, "kept");
  chat()->applyPin(idOf(1), {.on = true, .ts = 1, .op = idOf(1)});
  chat()->applyReaction(idOf(1), "OK", peer_->sid, {.on = true, .ts = 1, .op = idOf(9)});
  await(store_->saveBlob("m1", media.url, "cipher"));

  await(state().deleteMessageLocal(account_, chat(), photo));
  EXPECT_FALSE(chat()->pins.contains(idOf(1)));
  EXPECT_TRUE(chat()->reactions.contains(idOf(1)));
  // The other message still shows the attachment.
  EXPECT_TRUE(await(store_->hasBlob("m1", media.url)));
  await(state().deleteMessagesLocal(account_, chat(), {again}));
  // The blob is removed by work the delete does not wait for, so the event loop has to run until
  // it is gone.
  EXPECT_TRUE(until([&] { return !await(store_->hasBlob("m1", media.url)); }));
  const QList<models::Message> stored = storedMessages();
  ASSERT_EQ(stored.size(), 1);
  EXPECT_EQ(stored[0].id(), idOf(3));
}

TEST_F(MessageOpsTest, DeletingPrivateMessagesKeepsTheNoticeThreads) {
  sent(1, "private");
  await(state().deletePrivateMessages(account_, chat()));
  // With nothing but private messages the whole conversation goes, not only its contents.
  EXPECT_TRUE(account_->conversations.isEmpty());

  // This goes through chat(), which creates a new conversation in place of the removed one.
  sent(2, "private");
  chat()->messages().append(models::Message({.id = idOf(3), .text = "answer", .notice = "b1"}));
  chat()->unread = 2;
  chat()->noticeUnread.insertOrAssign("b1", 1);
  await(state().deletePrivateMessages(account_, chat()));
  ASSERT_EQ(chat()->messages().size(), 1);
  EXPECT_EQ(chat()->messages()[0].id(), idOf(3));
  // Only the private count is cleared; the unread count of thread b1 stays, as does its message.
  EXPECT_EQ(chat()->unread, 0);
  EXPECT_EQ(*chat()->noticeUnread.find("b1"), 1);
}

TEST_F(MessageOpsTest, AFailedSendChangesNothingAndLeavesItsReason) {
  peer_->demo = false;  // without keys: the engine refuses
  peer_->markChanged();
  const models::Message message = sent(1, "m");
  // The commands are kept as functions so that each starts only when its turn comes in the loop,
  // after the previous error has been cleared.
  const struct {
    const char* what;
    std::function<QCoro::Task<void>()> command;
  } commands[] = {
      {"recall", [&] { return state().recallMessage(account_, peer_, message); }},
      {"edit", [&] { return state().editMessage(account_, peer_, message, "changed"); }},
      {"pin", [&] { return state().pinMessage(account_, peer_, message, true); }},
      {"react", [&] { return state().reactToMessage(account_, peer_, message, "OK", true); }},
      {"nudge", [&] { return state().nudgeFriend(account_, peer_); }},
      {"text", [&] { return state().sendText(account_, peer_, "new", {.pin = true}); }},
  };
  for (const auto& [what, command] : commands) {
    // Without this, an error left by the command before would hide one that sets none.
    state().clearLastError();
    await(command());
    EXPECT_EQ(state().lastError(), "对方的密钥还没到") << what;
  }
  // Still the one message placed by hand: neither the new text nor a nudge note was added, and the
  // text's pin option left no mark.
  ASSERT_EQ(chat()->messages().size(), 1);
  EXPECT_EQ(chat()->messages()[0].text(), "m");
  EXPECT_FALSE(chat()->messages()[0].recalled());
  EXPECT_TRUE(chat()->pins.isEmpty());
  EXPECT_TRUE(chat()->reactions.isEmpty());
  EXPECT_EQ(sound_.sentTones, 0);
}

TEST_F(MessageOpsTest, CallLogsAndReadMarksNotifyOnlyWhenTheyChange) {
  // A reference to the running count, so later checks see its new value.
  const int& notified = countNotifications();
  state().addCallLog(*account_, {.id = "c1"});
  state().addCallLog(*account_, {.id = "c1"});
  state().deleteCallLogs(*account_, QSet<QString>{"none"});
  state().markRead(*chat());
  state().markNoticeRead(*chat(), "b1");
  // Only the first call log counts. The repeated id, the unknown id and the two read marks with
  // nothing unread change nothing.
  EXPECT_EQ(notified, 1);
  chat()->unread = 3;
  state().markRead(*chat());
  state().deleteCallLogs(*account_);
  // Two more: the unread count going from 3 to 0, and the deletion without ids, which removes all
  // call logs.
  EXPECT_EQ(notified, 3);
  EXPECT_TRUE(account_->callLogs.isEmpty());
}

}  // namespace
}  // namespace velaro::app::testing
