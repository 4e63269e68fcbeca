#include <gtest/gtest.h>

#include "app_chat_e2e.h"
#include "services/messaging/direct_messaging.h"
#include "services/messaging/messenger.h"
#include "bindings/account.h"
#include "invites/invite_link.h"
#include "support/qt_await.h"
#include "support/wait_for.h"

namespace velaro::app::testing {
namespace VELARO_FILE_SCOPE {

using velaro::testing::await;
using models::Message;

using AppConversationTest = AppChatE2E;

TEST_F(AppConversationTest, TwoStatesHoldAConversationThroughTheRelayAndARestartLosesNothing) {
  Person alice = online("alice");
  Person bob = online("bob");
  befriend(alice, bob);
  const FriendPtr bobAtAlice = friendOf(alice, bob.sid());

  // Text both ways.
  const QString hello = say(alice, bob, "hello bob");
  ASSERT_TRUE(arrives(bob, alice.sid(), hello, [](const Message& m) { return m.text() == "hello bob"; }));
  const QString reply = say(bob, alice, "hi alice");
  ASSERT_TRUE(arrives(alice, bob.sid(), reply));

  // Edit, pin and a reaction: both sides end with the same marks.
  await(alice.state().editMessage(alice.account, bobAtAlice, *find(alice, bob.sid(), hello), "hello, bob"));
  ASSERT_TRUE(arrives(bob, alice.sid(), hello, [](const Message& m) { return m.text() == "hello, bob"; }));
  await(alice.state().pinMessage(alice.account, bobAtAlice, *find(alice, bob.sid(), hello), true));
  ASSERT_TRUE(waitFor([&] { return chatOf(bob, alice.sid())->isPinned(hello); }));
  EXPECT_TRUE(chatOf(alice, bob.sid())->isPinned(hello));
  EXPECT_EQ(chatOf(alice, bob.sid())->pins.find(hello)->ts, chatOf(bob, alice.sid())->pins.find(hello)->ts);
  await(bob.state().reactToMessage(bob.account, friendOf(bob, alice.sid()), *find(bob, alice.sid(), hello), "👍",
                                   true));
  const models::Thread::ReactionList thumbs{{"👍", {bob.sid()}}};
  ASSERT_TRUE(waitFor([&] { return chatOf(alice, bob.sid())->reactionsOf(hello) == thumbs; }));

  // A nudge: one note on each side under the same id.
  await(alice.state().nudgeFriend(alice.account, bobAtAlice));
  const QString nudge = lastId(alice, bob.sid());
  ASSERT_TRUE(nudge.startsWith("nudge-"));
  ASSERT_TRUE(arrives(bob, alice.sid(), nudge, [](const Message& m) { return m.system(); }));

  // A recall.
  const QString oops = say(alice, bob, "oops");
  ASSERT_TRUE(arrives(bob, alice.sid(), oops));
  await(alice.state().recallMessage(alice.account, bobAtAlice, *find(alice, bob.sid(), oops)));
  ASSERT_TRUE(arrives(bob, alice.sid(), oops, [](const Message& m) { return m.recalled() && m.text().isEmpty(); }));
  EXPECT_TRUE(find(alice, bob.sid(), oops)->recalled());

  // Burn after reading: nothing happens until bob opens it; ten seconds later
  // it is a stub on bob's side and the receipt has gone back.
  const QString burning = say(alice, bob, "read once", {.burnTtl = 10});
  ASSERT_TRUE(arrives(bob, alice.sid(), burning));
  clock_.advance(30'000);
  EXPECT_FALSE(find(bob, alice.sid(), burning)->burned());
  await(bob.state().openBurn(bob.account, friendOf(bob, alice.sid()), *find(bob, alice.sid(), burning)));
  clock_.advance(9'999);
  EXPECT_FALSE(find(bob, alice.sid(), burning)->burned());
  clock_.advance(1);
  ASSERT_TRUE(arrives(bob, alice.sid(), burning, [](const Message& m) {
    return m.burned() == models::BurnEnd::viewed && !m.receiptPending() && m.text().isEmpty();
  }));
  // The sender keeps its copy until its own day is up.
  EXPECT_FALSE(find(alice, bob.sid(), burning)->burned());

  // PIN-sealed messages: one opened with the right PIN, one ended by the fifth wrong one.
  await(alice.state().sendPinText(alice.account, bobAtAlice, "the code is 42", 0, "our year", "2468", {}));
  const QString opened = lastId(alice, bob.sid());
  await(alice.state().sendPinText(alice.account, bobAtAlice, "never seen", 0, "guess", "1357", {}));
  const QString guessed = lastId(alice, bob.sid());
  ASSERT_TRUE(arrives(bob, alice.sid(), guessed, [](const Message& m) { return m.sealed().has_value(); }));
  ASSERT_TRUE(arrives(bob, alice.sid(), opened));
  const ConversationPtr bobChat = chatOf(bob, alice.sid());
  EXPECT_EQ(find(bob, alice.sid(), opened)->pinHint(), "our year");
  EXPECT_EQ(await(bob.state().unlockPin(bob.account, bobChat, *find(bob, alice.sid(), opened), "2468")),
            models::PinResult::ok);
  EXPECT_EQ(bob.state().revealed(*find(bob, alice.sid(), opened)).text(), "the code is 42");
  for (int attempt = 1; attempt < 5; ++attempt) {
    EXPECT_EQ(await(bob.state().unlockPin(bob.account, bobChat, *find(bob, alice.sid(), guessed), "0000")),
              models::PinResult::wrong)
        << attempt;
  }
  EXPECT_EQ(find(bob, alice.sid(), guessed)->pinFails(), 4);
  EXPECT_EQ(await(bob.state().unlockPin(bob.account, bobChat, *find(bob, alice.sid(), guessed), "0000")),
            models::PinResult::deleted);
  EXPECT_EQ(find(bob, alice.sid(), guessed), nullptr);

  // Bob starts again from his data folder and finds every message and mark.
  ASSERT_TRUE(waitFor([&] { return alice.state().messenger()->framesIdle() && bob.state().messenger()->framesIdle(); }));
  settle(*bob.side);
  const qsizetype count = chatOf(bob, alice.sid())->messages().size();
  restart(*bob.side);
  ASSERT_EQ(bob.state().masters().size(), 1);
  bob.account = bob.state().masters().first()->subs.first();
  const ConversationPtr again = chatOf(bob, alice.sid());
  ASSERT_TRUE(again);
  EXPECT_EQ(again->messages().size(), count);
  EXPECT_EQ(find(bob, alice.sid(), hello)->text(), "hello, bob");
  EXPECT_TRUE(again->isPinned(hello));
  EXPECT_EQ(again->reactionsOf(hello), thumbs);
  EXPECT_TRUE(find(bob, alice.sid(), reply)->out());
  EXPECT_TRUE(find(bob, alice.sid(), nudge)->system());
  EXPECT_TRUE(find(bob, alice.sid(), oops)->recalled());
  EXPECT_EQ(find(bob, alice.sid(), burning)->burned(), models::BurnEnd::viewed);
  EXPECT_FALSE(find(bob, alice.sid(), burning)->receiptPending());
  EXPECT_EQ(find(bob, alice.sid(), guessed), nullptr);
  // Opened content lives in memory only: sealed again after the restart.
  ASSERT_TRUE(find(bob, alice.sid(), opened));
  EXPECT_FALSE(bob.state().isUnlocked(*find(bob, alice.sid(), opened)));
  EXPECT_EQ(again->unread, 5);  // every message alice sent; nothing was marked read

  // And the conversation goes on after the restart.
  const QString after = say(alice, bob, "still there?");
  EXPECT_TRUE(arrives(bob, alice.sid(), after));
}

}  // namespace
}  // namespace velaro::app::testing
