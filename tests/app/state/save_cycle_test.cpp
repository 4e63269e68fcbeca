/*
 * Drives the application state through its save cycle and reads back what reached the store: the
 * state JSON of each identity and the message logs beside it. A change is marked by
 * notifyListeners() or markDirty() and saved by the debounce timer, while flush() and persist()
 * save on demand and are awaited. Timer saves therefore need clock_.advance() and then settle(),
 * in that order. Faults come from an identity whose database was not opened or from files_, and
 * restart() shows what a later run would load.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QFileInfo>

#include "app_state_fixture.h"
#include "bindings/storage.h"
#include "models/message.h"
#include "runtime/errors.h"
#include "store/file_name_hash.h"
#include "support/log_capture.h"

namespace velaro::app::testing {
namespace VELARO_FILE_SCOPE {

using SaveCycleTest = AppStateTest;

// A state that is no object, a missing key and a value that is no string all give an empty string.
// An expected "" below therefore means that no note has been stored yet, and the check does not
// throw when the state itself is absent.
QString textAt(const models::Json& json, const char* key) {
  return json.is_object() && json.contains(key) && json[key].is_string()
             ? QString::fromStdString(json[key].get<std::string>())
             : QString();
}

// SIDs come in stored order across all sub-accounts, with duplicates kept, so the tests can
// compare whole lists. A state that is no object gives an empty list and makes such a comparison
// fail rather than throw; inside an object, "subs", "friends" and a string "sid" are taken for
// granted.
QStringList friendSidsOf(const models::Json& state) {
  QStringList sids;
  if (!state.is_object()) return sids;
  for (const auto& sub : state["subs"]) {
    for (const auto& contact : sub["friends"])
      sids << QString::fromStdString(contact["sid"].get<std::string>());
  }
  return sids;
}

// Every message made here has the same time, so messages differ by id and body alone.
models::Message text(const QString& id, const QString& body) {
  return models::Message(
      models::Message::Fields{.id = id, .at = models::timeFromSeconds(1'750'000'000), .text = body});
}

// Runs the event loop until the queued save has started.
void untilStarted(AppState& state) {
  while (state.savePending()) QCoreApplication::processEvents();
}

TEST_F(SaveCycleTest, ABurstOfChangesSavesOnce300MsAfterTheLast) {
  const MasterPtr identity = addIdentity("m1");
  // The changes fall at 0, 200, up to 1800 ms. Each comes before the 300 ms of the previous one
  // are over and so starts the wait anew.
  for (int step = 0; step < 10; ++step) {
    identity->note = QString("n%1").arg(step);
    state().notifyListeners();
    clock_.advance(200);
  }
  settle();
  // The clock stands at 2000 ms, only 200 ms after the last change. A delay counted from the first
  // change would already have saved by now.
  EXPECT_EQ(textAt(storedState("m1"), "note"), "");
  // This reaches 2100 ms, which is 1800 + 300. The stored note is the last one, n9, so the save
  // takes the state as it is when it runs.
  clock_.advance(100);
  settle();
  EXPECT_EQ(textAt(storedState("m1"), "note"), "n9");
}

// The clock is never advanced here, so the stored note can come only from the flush. That no save
// is scheduled afterwards shows that the flush took over the one from markDirty() instead of
// leaving a second save to the timer.
TEST_F(SaveCycleTest, AFlushCancelsTheDebounceAndSavesAtOnce) {
  const MasterPtr identity = addIdentity("m1");
  identity->note = "now";
  state().markDirty();
  await(state().flush());
  EXPECT_EQ(textAt(storedState("m1"), "note"), "now");
  EXPECT_FALSE(state().saveScheduled());
}

// Two Pending handles compare equal when they stand for the same save. One save runs, at most one
// waits behind it, and flushes asked for meanwhile join the waiting one, since the running save
// may already have read the state before their changes.
TEST_F(SaveCycleTest, FlushesWhileASaveRunsShareTheOneQueuedBehindIt) {
  addIdentity("m1");
  const Pending<> running = state().flushPending();
  // The first save must have left the queue before the next flush is asked for. While it was still
  // queued, the second flush could simply join it and the comparison below would not test a
  // running save.
  untilStarted(state());
  const Pending<> second = state().flushPending();
  const Pending<> third = state().flushPending();
  EXPECT_FALSE(second == running);
  EXPECT_TRUE(second == third);
  untilStarted(state());
  // The queued one has started: the next flush queues one more.
  const Pending<> fourth = state().flushPending();
  EXPECT_FALSE(fourth == second);
  // Awaiting the last save alone is enough to check the order: the two before it must be done by
  // then.
  await(fourth.result());
  EXPECT_TRUE(running.isDone() && second.isDone());
}

// The thread gets a log through persist(), is taken out of the list and is dropped while a save is
// still queued. The log must outlast that save: deleted earlier, it would be missing for a thread
// that the stored state still lists.
TEST_F(SaveCycleTest, AThreadDroppedWhileASaveIsQueuedLosesItsLogAfterThatSave) {
  const MasterPtr identity = addIdentity("m1");
  const AccountPtr account = addAccount(*identity, "u1");
  const FriendPtr bob = addFriend(*account, "S-bob");
  const ConversationPtr conversation = state().conversationWith(account, bob);
  conversation->messages().append(text("01890000-0000-7000-8000-000000000001", "hi"));
  await(state().persist(account, conversation, conversation->messages().last()));
  // A log is named by the hash of the account's uid and the friend's SID with a newline between
  // them, in the folder of the identity.
  const QString log = store_->identityDir("m1") + "/msg_" + fileNameHash("u1\nS-bob") + ".log";
  ASSERT_TRUE(QFileInfo::exists(log)) << log.toStdString();

  account->conversations.removeOne(conversation);
  const Pending<> queued = state().flushPending();
  state().dropConversation(*account, *conversation);
  // The key leaves memory at once, whereas the file goes with the saves that follow.
  EXPECT_FALSE(conversation->hk.has_value());
  const Pending<> next = state().flushPending();
  // The drop draws a line behind the queued save: a flush asked for afterwards is a save of its
  // own, so awaiting it also covers the deletion of the log.
  EXPECT_FALSE(next == queued);
  await(next.result());
  EXPECT_TRUE(queued.isDone());
  EXPECT_FALSE(QFileInfo::exists(log));
}

// The failing identity is held between two that can be saved, so finding the friend of m3 in the
// store proves that the pass went on after the failure and did not merely succeed before it.
TEST_F(SaveCycleTest, AnIdentityThatCannotBeSavedDoesNotStopThePassForTheOthers) {
  const MasterPtr first = addIdentity("m1");
  // The second one's database is not open: its saves fail.
  addMasterEntry("m2");
  auto second =
      std::make_shared<models::MasterAccount>("m2", localDbKey({.seed = SecretBytes::copyOf(seedOf("m2"))}));
  state().holdIdentity(second);
  const MasterPtr third = addIdentity("m3");
  for (const MasterPtr& identity : {first, second, third}) {
    addFriend(*addAccount(*identity, "u-" + identity->id), "S-friend-" + identity->id);
  }
  const ConversationPtr unsaved =
      state().conversationWith(first->subs.first(), first->subs.first()->friends.first());

  velaro::testing::LogCapture log;
  // The pass still fails as a whole for whoever awaits it, although two of its three identities
  // were written.
  EXPECT_THROW(await(state().flush()), StateError);
  EXPECT_EQ(friendSidsOf(storedState("m1")), QStringList{"S-friend-m1"});
  EXPECT_EQ(friendSidsOf(storedState("m3")), QStringList{"S-friend-m3"});
  EXPECT_TRUE(log.lines().contains("[relay] save state m2 failed: StateError"));
  // Not every identity holds it yet: the new thread still counts as unsaved.
  EXPECT_TRUE(state().unsavedThreads().contains(unsaved.get()));

  // Once the database opens, the friend whose write was rolled back is written.
  await(store_->openDb("m2", SecretBytes::copyOf(seedOf("m2"))));
  // Nothing was changed since the failed pass, so this flush writes the friend of m2 only if the
  // failure did not count that friend as saved.
  await(state().flush());
  EXPECT_EQ(friendSidsOf(storedState("m2")), QStringList{"S-friend-m2"});
  EXPECT_FALSE(state().unsavedThreads().contains(unsaved.get()));
}

// Nobody awaits a timer save, so its error can go only to the log. The failure must not block
// later saves: once the database is open, the next change starts the debounce again.
TEST_F(SaveCycleTest, ATimerSaveThatFailsIsLoggedAndTheNextChangeSavesAgain) {
  addMasterEntry("m1");
  auto identity =
      std::make_shared<models::MasterAccount>("m1", localDbKey({.seed = SecretBytes::copyOf(seedOf("m1"))}));
  state().holdIdentity(identity);
  velaro::testing::LogCapture log;
  state().markDirty();
  clock_.advance(300);
  settle();
  EXPECT_TRUE(log.lines().contains("[relay] save state failed: StateError"));

  await(store_->openDb("m1", SecretBytes::copyOf(seedOf("m1"))));
  identity->note = "later";
  state().notifyListeners();
  clock_.advance(300);
  settle();
  EXPECT_EQ(textAt(storedState("m1"), "note"), "later");
}

TEST_F(SaveCycleTest, TheFirstLineOfANewThreadWaitsForTheStateThatHoldsItsKey) {
  const MasterPtr identity = addIdentity("m1");
  const AccountPtr account = addAccount(*identity, "u1");
  const ConversationPtr conversation = state().conversationWith(account, addFriend(*account, "S-bob"));
  conversation->messages().append(text("01890000-0000-7000-8000-000000000002", "first"));
  // No flush is asked for and the clock stands still, so persist() itself must have brought the
  // new thread into the stored state.
  await(state().persist(account, conversation, conversation->messages().last()));
  const models::Json stored = storedState("m1");
  ASSERT_EQ(stored["subs"].size(), 1u);
  EXPECT_EQ(stored["subs"][0]["conversations"].size(), 1u);
  EXPECT_FALSE(state().unsavedThreads().contains(conversation.get()));

  restart();
  // The log can be read after the restart only with the key kept in the stored state, so finding
  // the text proves that both were written.
  const auto& loaded = state().masters().first()->subs.first()->conversations;
  ASSERT_EQ(loaded.size(), 1);
  ASSERT_EQ(loaded.first()->messages().size(), 1);
  EXPECT_EQ(loaded.first()->messages().first().text(), "first");
}

TEST_F(SaveCycleTest, AFailedAppendReachesPersistAndIsOnlyLoggedByPersistQuietly) {
  const MasterPtr identity = addIdentity("m1");
  const AccountPtr account = addAccount(*identity, "u1");
  const ConversationPtr conversation = state().conversationWith(account, addFriend(*account, "S-bob"));
  // Saves the new thread's state first. Otherwise the first failing write could be that of the
  // state and not the append this test is about.
  await(state().flush());
  const models::Message message = text("01890000-0000-7000-8000-000000000003", "lost");

  files_.failWrite(1);
  EXPECT_ANY_THROW(await(state().persist(account, conversation, message)));
  // The fault is armed again because the first persist() has used it up. The log capture starts
  // after that failure, so the line found below comes from persistQuietly().
  files_.failWrite(1);
  velaro::testing::LogCapture log;
  await(state().persistQuietly(account, conversation, message));
  EXPECT_TRUE(log.lines().contains("[relay] save message failed: FileError"));
}

// A received message's line reaches the device with the save that comes
// before its acknowledgement, together with the others of the same log.
TEST_F(SaveCycleTest, LinesForLaterReachTheDeviceWithTheNextSaveAndALostOneFailsSavesUntilTheLogIsWhole) {
  const MasterPtr identity = addIdentity("m1");
  const AccountPtr account = addAccount(*identity, "u1");
  const ConversationPtr conversation = state().conversationWith(account, addFriend(*account, "S-bob"));
  // Stores the thread's key beforehand, so that the flushes counted from here on belong to the log
  // lines.
  await(state().flush());
  const auto message = [](int number) {
    return text(QStringLiteral("01890000-0000-7000-8000-00000000001%1").arg(number), QString::number(number));
  };
  const int flushes = files_.flushes();
  for (int number = 1; number <= 2; ++number) {
    conversation->append(message(number));
    await(state().persist(account, conversation, message(number), LogFlush::later));
  }
  EXPECT_EQ(files_.flushes(), flushes);
  await(state().flush());
  // Two lines were appended but they share one log, so the save costs a single device flush, not
  // one for each line.
  EXPECT_EQ(files_.flushes(), flushes + 1);

  conversation->append(message(3));
  await(state().persist(account, conversation, message(3), LogFlush::later));
  files_.failFlushes();
  EXPECT_ANY_THROW(await(state().flush()));
  files_.heal();
  EXPECT_ANY_THROW(await(state().flush())) << "the line may be lost until its log is written whole";
  // The thread's next message writes its log whole.
  conversation->append(message(4));
  // The third message is still in the conversation in memory, so writing the whole log brings its
  // doubtful line back. Saves succeed again from here, and the restart finds messages 1 to 4.
  await(state().persist(account, conversation, message(4), LogFlush::later));
  await(state().flush());

  restart();
  EXPECT_EQ(state().masters().first()->subs.first()->conversations.first()->messages().size(), 4);
}

// The identity is held with a key, but its database was never opened, so the state save that must
// precede the first line fails. persist() passes that error on and stops before it creates the
// log.
TEST_F(SaveCycleTest, AFailedFlushFailsTheFirstAppendOfANewThread) {
  addMasterEntry("m1");
  auto identity =
      std::make_shared<models::MasterAccount>("m1", localDbKey({.seed = SecretBytes::copyOf(seedOf("m1"))}));
  state().holdIdentity(identity);
  const AccountPtr account = addAccount(*identity, "u1");
  const ConversationPtr conversation = state().conversationWith(account, addFriend(*account, "S-bob"));
  EXPECT_THROW(
      await(state().persist(account, conversation, text("01890000-0000-7000-8000-000000000004", "x"))),
      StateError);
  // No log for a thread whose key the database lacks.
  EXPECT_FALSE(QFileInfo::exists(store_->identityDir("m1") + "/msg_" + fileNameHash("u1\nS-bob") + ".log"));
}

}  // namespace
}  // namespace velaro::app::testing
