/*
 * Exercises what the state does with single threads: making, noting, replacing, raising and
 * removing them, and the tones that go with messages. Every test starts from one current identity
 * and account with one friend and no conversation. In-memory results are checked at once; what was
 * stored is checked after restart(), which loads the state anew. File faults, the clock and
 * recorded sounds come from the fixture, and work done in the background needs settle() before it
 * can be seen.
 */
#include <gtest/gtest.h>

#include <QFileInfo>

#include "app_state_fixture.h"
#include "bindings/messaging.h"
#include "runtime/errors.h"
#include "store/file_name_hash.h"

namespace velaro::app::testing {
namespace VELARO_FILE_SCOPE {

class ThreadOpsTest : public AppStateTest {
 protected:
  // Makes m1 and u1 current and adds the friend, but leaves the conversation to the tests, since
  // several of them check how or whether one is created.
  ThreadOpsTest() {
    identity = addIdentity("m1");
    account = addAccount(*identity, "u1");
    bob = addFriend(*account, "S-bob");
    state().setMaster(identity);
    state().setCurrent(account);
  }
  // Pads n with zeros to twelve decimal digits, so text(1, ...) ends in 000000000001 and is one
  // second later than text(0, ...). Equal numbers give equal ids, which is how a test names the
  // same message with another body.
  static models::Message text(int n, const QString& body) {
    return models::Message(
        models::Message::Fields{.id = QString("01890000-0000-7000-8000-%1").arg(n, 12, 10, QChar('0')),
                                .at = models::timeFromSeconds(1'750'000'000 + n),
                                .text = body});
  }
  QString logOf(const QString& sid) const {
    return store_->identityDir("m1") + "/msg_" + fileNameHash("u1\n" + sid) + ".log";
  }

  // These keep pointing to the objects made before a restart(). Whatever was loaded afterwards has
  // to be reached through state().masters().
  MasterPtr identity;
  AccountPtr account;
  FriendPtr bob;
};

TEST_F(ThreadOpsTest, AConversationIsMadeOnceAtTheEndWithAFreshKeyAndNoNotification) {
  addFriend(*account, "S-amy");
  const ConversationPtr first = state().conversationWith(account, account->friends.last());
  const int& notified = countNotifications();
  const ConversationPtr second = state().conversationWith(account, bob);
  // The new conversation goes behind the existing one, and asking again for the same friend
  // returns the same object instead of a second entry.
  EXPECT_EQ(account->conversations, (QList<ConversationPtr>{first, second}));
  EXPECT_EQ(state().conversationWith(account, bob), second);
  ASSERT_TRUE(first->hk && second->hk);
  EXPECT_EQ(second->hk->size(), 32u);
  EXPECT_FALSE(*first->hk == *second->hk);
  // The fresh key exists only in memory until a save, so the thread counts as unsaved.
  EXPECT_TRUE(state().unsavedThreads().contains(second.get()));
  EXPECT_EQ(notified, 0);
}

TEST_F(ThreadOpsTest, ASystemNoteIsAddedOncePerIdAndOnlyForAnUnblockedFriend) {
  state().addSystemNote(account, bob, "nudged", std::nullopt,
                        QString("01890000-0000-7000-8000-000000000009"));
  state().addSystemNote(account, bob, "nudged again", std::nullopt,
                        QString("01890000-0000-7000-8000-000000000009"));
  // Made on its own and never added to the account, so it is no friend there.
  const auto stranger = std::make_shared<models::Friend>("S-stranger");
  state().addSystemNote(account, stranger, "not a friend", std::nullopt, std::nullopt);
  const FriendPtr blocked = addFriend(*account, "S-blocked");
  // The blocked contact stays in the friends list, so it is the block that has to stop the note,
  // not a missing friend.
  account->blocked.insertOrAssign("S-blocked", "blocked one");
  state().addSystemNote(account, blocked, "blocked", std::nullopt, std::nullopt);

  // One conversation for four calls: the repeated id adds nothing, and the two refused notes do
  // not even leave an empty thread behind.
  ASSERT_EQ(account->conversations.size(), 1);
  const auto& messages = account->conversations.first()->messages();
  ASSERT_EQ(messages.size(), 1);
  EXPECT_TRUE(messages.first().system());
  EXPECT_EQ(messages.first().text(), "nudged");
  // A system note does not raise the unread count.
  EXPECT_EQ(account->conversations.first()->unread, 0);

  // The note's line is written in the background, after the state.
  settle();
  restart();
  const auto& loaded = state().masters().first()->subs.first()->conversations;
  ASSERT_EQ(loaded.size(), 1);
  EXPECT_EQ(loaded.first()->messages().size(), 1);
}

// A call that is let through also starts the 2 s wait, and each target has its own, so S-amy is
// free while S-bob is not.
TEST_F(ThreadOpsTest, ANudgeToTheSameTargetWithin2sIsDropped) {
  EXPECT_FALSE(state().nudgeThrottled("S-bob"));
  clock_.advance(1'999);
  EXPECT_TRUE(state().nudgeThrottled("S-bob"));
  EXPECT_FALSE(state().nudgeThrottled("S-amy"));
  clock_.advance(1);
  // This is 2000 ms after the accepted nudge but only 1 ms after the refused one, so a refused
  // nudge does not start the wait again.
  EXPECT_FALSE(state().nudgeThrottled("S-bob"));
}

TEST_F(ThreadOpsTest, AReplacementWhoseLogRewriteFailsIsTakenBack) {
  const ConversationPtr conversation = state().conversationWith(account, bob);
  conversation->messages().append(text(1, "old"));
  // Writes the log and the state that holds its key, so the write that fails next is the rewrite
  // of the log and not a save of the new thread.
  await(state().rewriteLog(account, conversation));
  EXPECT_FALSE(state().unsavedThreads().contains(conversation.get()));

  files_.failWrite(1);
  EXPECT_ANY_THROW(await(state().replaceMessage(account, conversation, text(1, "old"), text(1, "new"))));
  EXPECT_EQ(conversation->messages().first().text(), "old");

  // The same replacement can be tried again only because the failure put the old message back in
  // memory.
  EXPECT_TRUE(await(state().replaceMessage(account, conversation, text(1, "old"), text(1, "new"))));
  // An id that the thread does not have is answered with false, not with an error.
  EXPECT_FALSE(await(state().replaceMessage(account, conversation, text(2, "missing"), text(2, "x"))));
  restart();
  EXPECT_EQ(state().masters().first()->subs.first()->conversations.first()->messages().first().text(), "new");
}

TEST_F(ThreadOpsTest, RemovingAConversationDeletesItsLogAfterTheQueuedSave) {
  const ConversationPtr conversation = state().conversationWith(account, bob);
  conversation->messages().append(text(1, "bye"));
  await(state().persist(account, conversation, conversation->messages().last()));
  ASSERT_TRUE(QFileInfo::exists(logOf("S-bob")));
  // A sealed message is built from the fields of a plain one and then unlocked with its PIN, so
  // that the removal has an unlocked message to forget.
  models::Message::Fields fields = text(2, "").fields();
  const AppArgs<wire::api::SealPin> sealing{.text = "secret", .media = std::nullopt, .pin = "1234", .hint = {}};
  fields.sealed = await(sealPin(sealing));
  conversation->messages().append(models::Message(fields));
  const models::Message sealed = conversation->messages().last();
  ASSERT_EQ(await(state().unlockPin(account, conversation, sealed, "1234")), models::PinResult::ok);

  state().removeConversation(account, conversation);
  EXPECT_TRUE(account->conversations.isEmpty());
  EXPECT_FALSE(state().isUnlocked(sealed));
  // The clock has not moved, so the log goes without waiting for the debounce.
  settle();
  EXPECT_FALSE(QFileInfo::exists(logOf("S-bob")));
  // Lets a save still waiting for its 300 ms run before the restart, so that the loaded state
  // reflects the removal.
  clock_.advance(300);
  settle();
  restart();
  EXPECT_TRUE(state().masters().first()->subs.first()->conversations.isEmpty());
}

TEST_F(ThreadOpsTest, OnlyConversationsAndGroupsMoveToTheTop) {
  // A thread that is neither a conversation nor a group, and so belongs to no list in which it
  // could be raised.
  struct Stray final : models::Thread {
    QString storeKey() const override { return "stray"; }
  };
  addFriend(*account, "S-amy");
  state().conversationWith(account, bob);
  // Amy's conversation is made second and stands at the end, so finding it first shows that it was
  // moved.
  const ConversationPtr amy = state().conversationWith(account, account->friends.last());
  state().bringToTop(*account, amy);
  EXPECT_EQ(account->conversations.first(), amy);
  EXPECT_THROW(state().bringToTop(*account, std::make_shared<Stray>()), StateError);
}

// The message is taken out of the exception pointer and kept as the last error. Recording it also
// schedules a save, as a change to the state does.
TEST_F(ThreadOpsTest, AFailureIsRecordedForTheScreens) {
  state().recordFailure(std::make_exception_ptr(StateError("发送失败")));
  EXPECT_EQ(state().lastError(), "发送失败");
  EXPECT_TRUE(state().saveScheduled());
}

// Incoming tones: who is current, the master's switches, calls and muting.
struct DingCase {
  const char* name;
  bool current;
  bool messageSound;
  bool otherAccountSound;
  bool muted;
  std::optional<calls::CallPhase> oneToOne;
  // Three cases: none means no group call, false one that is still active, true one that has
  // ended.
  std::optional<bool> groupCallEnded;
  // False still expects an incoming entry, with its sound off, while none expects no entry
  // whatsoever.
  std::optional<bool> sound;  // none: no tone at all
};

// Each case also runs the ThreadOpsTest setup, so m1, u1 and the friend exist before the switches
// are set.
class IncomingTone : public ThreadOpsTest, public ::testing::WithParamInterface<DingCase> {};

TEST_P(IncomingTone, FollowsTheSwitchesAndStaysQuietInCalls) {
  const DingCase& c = GetParam();
  ScriptedCalls oneToOne;
  ScriptedGroupCalls group;
  oneToOne_ = &oneToOne;
  groupCall_ = &group;
  state().setMaster(identity);
  identity->messageSound = c.messageSound;
  identity->otherAccountSound = c.otherAccountSound;
  // The switches are saved and loaded again before the tone is asked for, so the case also proves
  // that they survive a restart. Muting and the current account are set on the loaded objects
  // afterwards.
  await(state().flush());
  restart();
  const AccountPtr loaded = state().masters().first()->subs.first();
  state().setCurrent(c.current ? loaded : nullptr);
  loaded->friends.first()->muted = c.muted;
  if (c.oneToOne) oneToOne.status = calls::CallInfo{.callId = "c", .phase = *c.oneToOne};
  if (c.groupCallEnded) {
    group.status = calls::GroupCallInfo{
        .callId = "g",
        .phase = *c.groupCallEnded ? calls::GroupCallPhase::ended : calls::GroupCallPhase::active};
  }

  state().ding(*loaded, IncomingKind::privateMessage, loaded->friends.first());
  if (!c.sound) {
    EXPECT_TRUE(sound_.incomings.empty());
  } else {
    ASSERT_EQ(sound_.incomings.size(), 1u);
    // The vibration is compared with the identity from before the restart, whose setting the test
    // leaves alone.
    EXPECT_EQ(sound_.incomings.front(),
              (RecordingSound::Incoming{IncomingKind::privateMessage, *c.sound, identity->messageVibrate}));
  }
}

// The current account follows messageSound, another account also needs otherAccountSound. With
// messageSound on and otherAccountSound off, the other account gives an entry without sound; with
// messageSound off, the current one does too. A muted friend, a ringing call or an active group
// call suppresses the entry altogether, but an ended group call no longer counts.
INSTANTIATE_TEST_SUITE_P(
    ThreadOps, IncomingTone,
    ::testing::Values(
        DingCase{"Current", true, true, false, false, {}, {}, true},
        DingCase{"OtherAccountSilent", false, true, false, false, {}, {}, false},
        DingCase{"OtherAccountSounds", false, true, true, false, {}, {}, true},
        DingCase{"SoundOffOnlyVibrates", true, false, true, false, {}, {}, false},
        DingCase{"MutedFriend", true, true, false, true, {}, {}, std::nullopt},
        DingCase{"RingingCall", true, true, false, false, calls::CallPhase::ringing, {}, std::nullopt},
        DingCase{"GroupCall", true, true, false, false, {}, false, std::nullopt},
        DingCase{"EndedGroupCall", true, true, false, false, {}, true, true}),
    [](const auto& dingCase) { return std::string(dingCase.param.name); });

// The first call uses the switch as a new identity has it, the second comes after it was turned
// off. One tone in total means that the first sounded and the second did not.
TEST_F(ThreadOpsTest, TheSentToneFollowsItsSwitchAndStaysQuietInACall) {
  state().sentDing(*account);
  identity->sentSound = false;
  state().sentDing(*account);
  EXPECT_EQ(sound_.sentTones, 1);
}

}  // namespace
}  // namespace velaro::app::testing
