#include <gtest/gtest.h>

#include "app_state_e2e.h"
#include "bindings/storage.h"
#include "services/messaging/direct_messaging.h"
#include "services/messaging/messenger.h"
#include "runtime/uuid_v7.h"
#include "support/direct_client.h"
#include "support/log_capture.h"
#include "support/qt_await.h"
#include "support/wait_for.h"

namespace velaro::app::testing {
namespace VELARO_FILE_SCOPE {

using velaro::testing::await;

// Lines that mark an item reaching Alice's state again as one already seen,
// and a failed save before its acknowledgement.
int linesWith(const velaro::testing::LogCapture& log, const QString& text) {
  return static_cast<int>(log.lines().filter(text).size());
}

TEST_F(AppStateE2E, ItemsWhoseEffectsCouldNotBeSavedComeAgainAndAreAcknowledgedOnceSaved) {
  Side& alice = newSide("alice");
  const CreatedIdentity created = createIdentity(alice, "alice");
  await(alice->direct().registration.registerAccount(created.account));
  const QString identityId = created.identity->id;
  ASSERT_TRUE(waitFor([&] { return alice->messenger()->isConnected(identityId); }));

  DirectClient bob(endpoint_, clock_, "bob");
  await(bob.createIdentity());
  await(bob.engine.registration.registerAccount(bob.account));
  ASSERT_TRUE(waitFor([&] { return bob.socketConnected(); }));
  const QString token = app::uuidV7(clock_.nowMs()).left(16);
  created.account->invites.insertOrAssign(token, models::timeFromSeconds(clock_.nowSeconds() + 86'400));
  await(bob.engine.requests.sendFriendRequest(bob.account, {.h = created.account->sid(), .t = token},
                                              "hi", "alice", false));
  ASSERT_TRUE(waitFor([&] { return !created.account->requests.isEmpty(); }));
  const FriendPtr bobAtAlice =
      await(alice->direct().requests.acceptRequest(created.account, created.account->requests.first()));
  ASSERT_TRUE(waitFor([&] {
    const FriendPtr aliceAtBob = bob.friendOf(created.account->sid());
    return aliceAtBob && !aliceAtBob->peerBooks.isEmpty() && !bobAtAlice->peerBooks.isEmpty() &&
           bob.chainIdle();
  }));
  // The chat exists and is saved, so the message's log line needs no state save.
  const ConversationPtr chat = alice->conversationWith(created.account, bobAtAlice);
  const qsizetype notes = chat->messages().size();
  await(alice->flush());
  settle(alice);

  // An identity without a database: every save of Alice's state now fails.
  auto unsaved = std::make_shared<models::MasterAccount>("unsaved", SecretBytes::copyOf(randomKey()));
  alice->holdIdentity(unsaved);
  velaro::testing::LogCapture log;
  await(bob.engine.send.sendText(bob.account, bob.friendOf(created.account->sid()),
                                 messaging::TextSend{.text = "kept on the relay"}));
  ASSERT_TRUE(waitFor([&] { return chat->messages().size() == notes + 1; }));
  clock_.advance(200);
  ASSERT_TRUE(waitFor([&] { return linesWith(log, "save state before ack failed") == 1; }));

  // Saves work again; the next connection brings the item back, and now it is acknowledged.
  QList<MasterPtr> saved = alice->masters();
  saved.removeOne(unsaved);
  alice->setIdentities(saved);
  await(alice->messenger()->suspend());
  alice->messenger()->wake();
  ASSERT_TRUE(waitFor([&] { return linesWith(log, "duplicate, dropped") == 1; }));
  clock_.advance(200);
  settle(alice);
  await(alice->messenger()->suspend());
  alice->messenger()->wake();
  ASSERT_TRUE(waitFor([&] { return alice->messenger()->isConnected(identityId); }));
  // A probe item sent after it arrives alone: the first one is gone from the relay.
  await(bob.engine.send.sendText(bob.account, bob.friendOf(created.account->sid()),
                                 messaging::TextSend{.text = "probe"}));
  ASSERT_TRUE(waitFor([&] { return chat->messages().size() == notes + 2; }));
  clock_.advance(200);
  settle(alice);
  EXPECT_EQ(linesWith(log, "duplicate, dropped"), 1);
  EXPECT_EQ(linesWith(log, "save state before ack failed"), 1);
  await(bob.disconnect());
}

}  // namespace
}  // namespace velaro::app::testing
