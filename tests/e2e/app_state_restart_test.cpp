/*
 * Fills one side's state with an identity, account, demo friend, chat and message, restarts the
 * side and compares what it loads with what was set. The objects in `created` come from before the
 * restart and serve as expected values; the loaded ones are reached afresh through alice, from
 * masters down to subs, friends and conversations.
 */
#include <gtest/gtest.h>

#include "app_state_e2e.h"
#include "services/messaging/direct_messaging.h"
#include "services/messaging/messenger.h"
#include "support/qt_await.h"
#include "support/wait_for.h"

namespace velaro::app::testing {
namespace VELARO_FILE_SCOPE {

using velaro::testing::await;

TEST_F(AppStateE2E, AnIdentitySavedBeforeARestartComesBackWhole) {
  Side& alice = newSide("alice");
  const CreatedIdentity created = createIdentity(alice, "alice");
  await(alice->direct().registration.registerAccount(created.account));
  ASSERT_TRUE(created.account->device());
  const QString identityId = created.identity->id;
  // Being on line here, before any edit, gives the same wait at the end a baseline to match.
  ASSERT_TRUE(waitFor([&] { return alice->messenger()->isConnected(identityId); }));

  created.identity->note = "home";
  created.identity->messageSound = false;
  created.account->nickname = "Alice";
  auto bob = std::make_shared<models::Friend>("S-bob-demo");
  bob->demo = true;
  // The demo friend goes straight into the list, so no second side has to run.
  created.account->friends.append(bob);
  const ConversationPtr chat = alice->conversationWith(created.account, bob);
  const models::Message hello(models::Message::Fields{.id = "01890000-0000-7000-8000-000000000001",
                                                      .at = models::timeFromSeconds(clock_.nowSeconds()),
                                                      .text = "hello"});
  chat->messages().append(hello);
  // The message is persisted and awaited, then listeners are told and the side settles, in that
  // order, before the restart ends this state.
  await(alice->persist(created.account, chat, hello));
  alice->notifyListeners();
  settle(alice);

  restart(alice);
  // Each size is asserted before first(), which must not be called on an empty list.
  ASSERT_EQ(alice->masters().size(), 1);
  const MasterPtr identity = alice->masters().first();
  EXPECT_EQ(identity->id, identityId);
  EXPECT_EQ(alice->master(), identity);
  EXPECT_EQ(identity->note, "home");
  EXPECT_FALSE(identity->messageSound);
  ASSERT_EQ(identity->subs.size(), 1);
  const AccountPtr account = identity->subs.first();
  EXPECT_EQ(alice->current(), account);
  EXPECT_EQ(account->sid(), created.account->sid());
  EXPECT_EQ(account->nickname, "Alice");
  ASSERT_TRUE(account->device());
  EXPECT_EQ(account->device()->dk_pub, created.account->device()->dk_pub);
  ASSERT_EQ(account->friends.size(), 1);
  EXPECT_TRUE(account->friends.first()->demo);
  ASSERT_EQ(account->conversations.size(), 1);
  ASSERT_EQ(account->conversations.first()->messages().size(), 1);
  EXPECT_EQ(account->conversations.first()->messages().first().text(), "hello");
  EXPECT_TRUE(alice->loadFailures().isEmpty());
  // The loaded state puts the current identity back on line with its keys.
  EXPECT_TRUE(waitFor([&] { return alice->messenger()->isConnected(identityId); }));
}

}  // namespace
}  // namespace velaro::app::testing
