/*
 * Plays the peer's side of a chat: messages, pins, edits, reactions, recalls and nudges are handed
 * to the state's receive calls, and the tests then look at the conversation, the friend and often
 * the stored log. A mark may come before the message it is for. Pins and edits then wait in the
 * conversation's early maps and recalls on the friend, until the message arrives and uses them up.
 * Marks carry a time and an op id that decide which of two wins, so several tests deliver them in
 * reverse order. Others make a save fail, to fix what is rolled back and what stays.
 */
#include <gtest/gtest.h>

#include "chat_fixture.h"
#include "runtime/errors.h"
#include "state/conversations/early_marks.h"

namespace velaro::app::testing {
namespace VELARO_FILE_SCOPE {

using ReceiveTest = ChatTest;
using models::EditMark;
using models::PinMark;
using models::ReactionMark;

// Deliveries are told apart by message id: the second incoming(1) has the id of the first, so it
// adds no message, no unread count and no sound. A notice is stored in the same conversation but
// counted apart, under its notice id.
TEST_F(ReceiveTest, AMessageDeliveredTwiceIsStoredCountedAndRungOnce) {
  await(state().receiveMessage(account_, peer_, incoming(1), false));
  await(state().receiveMessage(account_, peer_, incoming(1), false));
  EXPECT_EQ(chat()->messages().size(), 1);
  EXPECT_EQ(chat()->unread, 1);
  EXPECT_EQ(sound_.incomings.size(), 1u);

  models::Message notice = incoming(2);
  // The message is rebuilt from a changed copy of its fields, keeping the id and the rest of
  // incoming(2).
  notice = models::Message([&] {
    auto fields = notice.fields();
    fields.notice = "broadcast-1";
    return fields;
  }());
  await(state().receiveMessage(account_, peer_, notice, false));
  // Still 1 from the first message: the notice raised its own counter in noticeUnread, not the
  // conversation's.
  EXPECT_EQ(chat()->unread, 1);
  EXPECT_EQ(*chat()->noticeUnread.find("broadcast-1"), 1);
  EXPECT_EQ(sound_.incomings.back().kind, IncomingKind::notice);

  const QList<models::Message> stored = storedMessages();
  ASSERT_EQ(stored.size(), 2);
  EXPECT_EQ(stored[0].id(), idOf(1));
}

// The stranger is a Friend object that was never added to the account, and the peer is blocked by
// sid while still a friend. Both are turned away before anything is recorded.
TEST_F(ReceiveTest, NothingFromAStrangerOrABlockedFriendIsApplied) {
  const auto stranger = std::make_shared<models::Friend>("S-stranger");
  await(state().receiveMessage(account_, stranger, incoming(1), false));
  account_->blocked.insertOrAssign(peer_->sid, "peer");
  await(state().receiveMessage(account_, peer_, incoming(2), false));
  await(state().receivePin(account_, peer_, idOf(3), PinMark{.on = true, .ts = 1, .op = idOf(4)}));
  await(state().receiveReaction(account_, peer_, idOf(3), "OK", ReactionMark{.on = true, .ts = 1, .op = idOf(4)}));
  await(state().receiveEdit(account_, peer_, idOf(3), EditMark{.text = "x", .ts = 1, .op = idOf(4)}));
  await(state().receiveRecall(account_, peer_, idOf(3), clock_.nowMs()));
  await(state().receiveNudge(account_, peer_, idOf(5)));
  // The whole map is checked because an accepted message or edit would have created a
  // conversation; an accepted recall would show on the friend instead.
  EXPECT_TRUE(account_->conversations.isEmpty());
  EXPECT_TRUE(peer_->recalledEarly.isEmpty());
}

TEST_F(ReceiveTest, AMessageThatCouldNotBeLoggedIsTakenBackAndComesAgain) {
  // The conversation is fetched and flushed first, so that the one write set to fail is the
  // message's log line and not an earlier save.
  chat();
  await(state().flush());
  files_.failWrite(1);
  EXPECT_THROW(await(state().receiveMessage(account_, peer_, incoming(1), false)), PersistException);
  EXPECT_TRUE(chat()->messages().isEmpty());
  EXPECT_EQ(chat()->unread, 0);
  EXPECT_TRUE(sound_.incomings.empty());

  // The same id must be accepted now. Had the failed attempt left its message behind, this
  // delivery would be dropped as a duplicate and the message lost.
  await(state().receiveMessage(account_, peer_, incoming(1), false));
  ASSERT_EQ(storedMessages().size(), 1);
}

// Marks differ from messages here: a failed message is taken back, while a mark stays in memory
// though its save threw. The caller learns of the failure from the PersistException, and a repeat
// finds the mark in place.
TEST_F(ReceiveTest, ASaveThatFailsAfterAMarkIsAPersistFailureAndTheMarkStays) {
  // An identity whose database is not open cannot be saved.
  addMasterEntry("m2");
  auto unsaved = std::make_shared<models::MasterAccount>("m2", SecretBytes::copyOf(QByteArray(32, 9)));
  state().holdIdentity(unsaved);
  const AccountPtr account = addAccount(*unsaved, "u2");
  const FriendPtr contact = addFriend(*account, "S-other");
  const ThreadPtr thread = state().conversationWith(account, contact);
  const std::int64_t now = clock_.nowMs();

  EXPECT_THROW(await(state().receiveReaction(account, contact, idOf(1), "OK", {.on = true, .ts = now, .op = idOf(2)})),
               PersistException);
  EXPECT_TRUE(thread->reactions.contains(idOf(1)));
  EXPECT_THROW(await(state().receivePin(account, contact, idOf(1), {.on = true, .ts = now, .op = idOf(2)})),
               PersistException);
  EXPECT_TRUE(thread->pinsEarly.contains(idOf(1)));
  EXPECT_THROW(await(state().receiveEdit(account, contact, idOf(1), {.text = "e", .ts = now, .op = idOf(2)})),
               PersistException);
  // The recall is for idOf(3), which no other mark here uses, so it does not mix with those
  // waiting for idOf(1). With no such message present it is remembered on the contact, not in the
  // thread.
  EXPECT_THROW(await(state().receiveRecall(account, contact, idOf(3), clock_.nowMs())), PersistException);
  EXPECT_TRUE(contact->recalledEarly.contains(idOf(3)));
  // Delivered again, the marks are there already: nothing to save, nothing fails.
  EXPECT_NO_THROW(await(state().receiveReaction(account, contact, idOf(1), "OK", {.on = true, .ts = now, .op = idOf(2)})));
  EXPECT_NO_THROW(await(state().receivePin(account, contact, idOf(1), {.on = true, .ts = now, .op = idOf(2)})));
  // The identity that cannot be saved is taken out of the state again before the test ends.
  QList<MasterPtr> saved = state().masters();
  saved.removeOne(unsaved);
  state().setIdentities(saved);
}

TEST_F(ReceiveTest, ARecallThatArrivesFirstSwallowsTheMessageAndItsParkedEdit) {
  await(state().receiveEdit(account_, peer_, idOf(1), {.text = "edited", .ts = clock_.nowMs(), .op = idOf(2)}));
  await(state().receiveRecall(account_, peer_, idOf(1), clock_.nowMs()));
  // A recall creates no conversation, an edit does and parks in it.
  EXPECT_TRUE(chat()->editsEarly.contains(idOf(1)));
  // The arriving message meets both marks: the recall wins, so nothing is shown, and the parked
  // edit and the remembered recall are both used up.
  await(state().receiveMessage(account_, peer_, incoming(1), false));
  EXPECT_TRUE(chat()->messages().isEmpty());
  EXPECT_FALSE(chat()->editsEarly.contains(idOf(1)));
  EXPECT_FALSE(peer_->recalledEarly.contains(idOf(1)));
  // A later edit of it is not parked either while the recall is remembered.
  await(state().receiveRecall(account_, peer_, idOf(3), clock_.nowMs()));
  await(state().receiveEdit(account_, peer_, idOf(3), {.text = "late", .ts = clock_.nowMs(), .op = idOf(4)}));
  EXPECT_FALSE(chat()->editsEarly.contains(idOf(3)));
}

// Each pair arrives newest first. The unpin at now - 1 loses to the pin at now, and the edit at
// now + 1 loses to the one at now + 2, so the message arrives pinned and reading "second".
TEST_F(ReceiveTest, EarlyPinsAndEditsApplyOnArrivalAndOlderOnesAreNotKept) {
  const std::int64_t now = clock_.nowMs();
  await(state().receivePin(account_, peer_, idOf(1), {.on = true, .ts = now, .op = idOf(5)}));
  await(state().receivePin(account_, peer_, idOf(1), {.on = false, .ts = now - 1, .op = idOf(6)}));
  await(state().receiveEdit(account_, peer_, idOf(1), {.text = "second", .ts = now + 2, .op = idOf(7)}));
  await(state().receiveEdit(account_, peer_, idOf(1), {.text = "first", .ts = now + 1, .op = idOf(8)}));
  await(state().receiveMessage(account_, peer_, incoming(1, "original"), false));
  ASSERT_EQ(chat()->messages().size(), 1);
  EXPECT_EQ(chat()->messages()[0].text(), "second");
  EXPECT_TRUE(chat()->isPinned(idOf(1)));
  EXPECT_TRUE(chat()->pinsEarly.isEmpty());
  EXPECT_TRUE(chat()->editsEarly.isEmpty());

  // The log holds the text with the edit already applied, as one message.
  const QList<models::Message> stored = storedMessages();
  ASSERT_EQ(stored.size(), 1);
  EXPECT_EQ(stored[0].text(), "second");
  EXPECT_TRUE(chat()->isPinned(idOf(1)));
}

// Both edits have the same time, so the op id breaks the tie: idOf(3) beats idOf(2) whichever
// comes first. Without such a rule two devices could end with different texts.
TEST_F(ReceiveTest, EditsConvergeInEitherOrderAndFutureOnesAreIgnored) {
  await(state().receiveMessage(account_, peer_, incoming(1, "original"), false));
  const std::int64_t now = clock_.nowMs();
  const EditMark older{.text = "older", .ts = now, .op = idOf(2)};
  const EditMark newer{.text = "newer", .ts = now, .op = idOf(3)};
  await(state().receiveEdit(account_, peer_, idOf(1), newer));
  await(state().receiveEdit(account_, peer_, idOf(1), older));
  EXPECT_EQ(chat()->messages()[0].text(), "newer");
  // An edit may be at most 600'000 ms, ten minutes, ahead of the local clock. One millisecond more
  // is ignored; exactly the limit is applied.
  await(state().receiveEdit(account_, peer_, idOf(1), {.text = "future", .ts = now + 600'001, .op = idOf(4)}));
  EXPECT_EQ(chat()->messages()[0].text(), "newer");
  await(state().receiveEdit(account_, peer_, idOf(1), {.text = "soon", .ts = now + 600'000, .op = idOf(4)}));
  EXPECT_EQ(chat()->messages()[0].text(), "soon");
  EXPECT_EQ(storedMessages()[0].text(), "soon");
}

TEST_F(ReceiveTest, ARecallLeavesAStubWithItsReactionsButNotItsPin) {
  models::Message photo = incoming(1);
  MediaInfo media;
  media.kind = "image";
  media.url = "https://relay/blob/photo";
  photo = models::Message([&] {
    auto fields = photo.fields();
    fields.media = media;
    return fields;
  }());
  // The last argument asks for the message to be pinned on arrival, which the recall below has to
  // undo.
  await(state().receiveMessage(account_, peer_, photo, true));
  // A blob is cached under the photo's url so that its deletion by the recall can be seen.
  await(store_->saveBlob("m1", media.url, "cipher"));
  await(state().receiveReaction(account_, peer_, idOf(1), "OK", {.on = true, .ts = 1, .op = idOf(2)}));
  ASSERT_TRUE(chat()->isPinned(idOf(1)));

  await(state().receiveRecall(account_, peer_, idOf(1), clock_.nowMs()));
  // The message keeps its place in the list, but its text and media are gone; the reaction stays.
  const models::Message& stub = chat()->messages()[0];
  EXPECT_TRUE(stub.recalled());
  EXPECT_TRUE(stub.text().isEmpty());
  EXPECT_FALSE(stub.media());
  EXPECT_FALSE(chat()->isPinned(idOf(1)));
  EXPECT_TRUE(chat()->reactions.contains(idOf(1)));
  EXPECT_FALSE(await(store_->hasBlob("m1", media.url)));
  EXPECT_TRUE(storedMessages()[0].recalled());
}

TEST_F(ReceiveTest, RecallsOutsideTheWindowOrOfOwnMessagesAreIgnored) {
  const ConversationPtr conversation = chat();
  const auto day = std::chrono::seconds(86'400);
  const models::Time now = models::timeFromMilliseconds(clock_.nowMs());
  // Appended directly, to give each message the age the test needs. A message one day old can
  // still be recalled; one a day and 600 seconds old cannot.
  conversation->messages().append(models::Message({.id = idOf(1), .at = now - day - std::chrono::seconds(600), .text = "old"}));
  // Recent enough to be recalled, but an outgoing message is not the peer's to take back.
  conversation->messages().append(models::Message({.id = idOf(2), .out = true, .at = now, .text = "mine"}));
  conversation->messages().append(models::Message({.id = idOf(3), .at = now - day, .text = "recent"}));
  await(state().receiveRecall(account_, peer_, idOf(1), clock_.nowMs()));
  await(state().receiveRecall(account_, peer_, idOf(2), clock_.nowMs()));
  await(state().receiveRecall(account_, peer_, idOf(3), clock_.nowMs()));
  EXPECT_FALSE(conversation->messages()[0].recalled());
  EXPECT_FALSE(conversation->messages()[1].recalled());
  EXPECT_TRUE(conversation->messages()[2].recalled());
}

TEST_F(ReceiveTest, PinsOfUnpinnableMessagesAreIgnoredAndUnpinsHide) {
  const ConversationPtr conversation = chat();
  // A message with a burn time cannot be pinned, so its mark is not even recorded in pins.
  conversation->messages().append(models::Message({.id = idOf(1), .text = "burning", .burnTtl = 10}));
  conversation->messages().append(models::Message({.id = idOf(2), .text = "plain"}));
  await(state().receivePin(account_, peer_, idOf(1), {.on = true, .ts = 1, .op = idOf(7)}));
  EXPECT_FALSE(conversation->pins.contains(idOf(1)));
  await(state().receivePin(account_, peer_, idOf(2), {.on = true, .ts = 1, .op = idOf(7)}));
  // The later time, 2 against 1, lets the unpin win. The check goes through isPinned, which tells
  // whether the pin shows, not whether a mark is held.
  await(state().receivePin(account_, peer_, idOf(2), {.on = false, .ts = 2, .op = idOf(8)}));
  EXPECT_FALSE(conversation->isPinned(idOf(2)));
}

// Every early map is filled to maxEarlyEntries, then three more marks of each kind arrive for
// messages that never came. The sizes must not move: new entries push out old ones.
TEST_F(ReceiveTest, APeerCannotGrowTheEarlyMarksOfAThreadWithoutBound) {
  const std::int64_t now = clock_.nowMs();
  const ConversationPtr conversation = chat();
  for (int i = 0; i < maxEarlyEntries; ++i) {
    const QString id = idOf(1000 + i);
    conversation->pinsEarly.insertOrAssign(id, {.on = true, .ts = now, .op = idOf(1)});
    conversation->editsEarly.insertOrAssign(id, {.text = "x", .ts = now, .op = idOf(1)});
    conversation->applyReaction(id, "OK", peer_->sid, {.on = true, .ts = now, .op = idOf(1)});
    // This map holds unix seconds, unlike the millisecond times of the marks, hence the division;
    // the 100 puts the entry's time ahead of now.
    peer_->recalledEarly.insertOrAssign(id, now / 1000 + 100);
  }
  peer_->markChanged();
  for (int i = 0; i < 3; ++i) {
    const QString id = idOf(9000 + i);
    await(state().receivePin(account_, peer_, id, {.on = true, .ts = now, .op = idOf(1)}));
    await(state().receiveEdit(account_, peer_, id, {.text = "x", .ts = now, .op = idOf(1)}));
    await(state().receiveReaction(account_, peer_, id, "OK", {.on = true, .ts = now, .op = idOf(1)}));
    // Recalls get ids of their own, since a remembered recall keeps an edit of the same message
    // from being parked.
    await(state().receiveRecall(account_, peer_, idOf(9500 + i), now));
  }
  EXPECT_EQ(conversation->pinsEarly.size(), maxEarlyEntries);
  EXPECT_EQ(conversation->editsEarly.size(), maxEarlyEntries);
  EXPECT_EQ(conversation->reactions.size(), maxEarlyEntries);
  EXPECT_EQ(peer_->recalledEarly.size(), maxEarlyEntries);
  // The last new pin got in and the first one put in made room for it, so a full map still takes
  // new marks.
  EXPECT_TRUE(conversation->pinsEarly.contains(idOf(9002)));
  EXPECT_FALSE(conversation->pinsEarly.contains(idOf(1000)));
}

// The note's id is built from the nudge's id, so a second delivery yields the same id and adds
// nothing. The note names the peer and then the account, and does not count as unread.
TEST_F(ReceiveTest, ANudgeLeavesOneNoteAndMovesNothing) {
  await(state().receiveNudge(account_, peer_, idOf(1)));
  await(state().receiveNudge(account_, peer_, idOf(1)));
  ASSERT_EQ(chat()->messages().size(), 1);
  const models::Message& note = chat()->messages()[0];
  EXPECT_TRUE(note.system());
  EXPECT_EQ(note.id(), "nudge-" + idOf(1));
  EXPECT_EQ(note.mentions(), (QList<QString>{"S-peer", account_->sid()}));
  EXPECT_EQ(chat()->unread, 0);
}

}  // namespace
}  // namespace velaro::app::testing
