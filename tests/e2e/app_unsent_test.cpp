#include <gtest/gtest.h>

#include <algorithm>

#include "app_chat_e2e.h"
#include "services/messaging/messenger.h"
#include "support/qt_await.h"
#include "support/wait_for.h"

namespace velaro::app::testing {
namespace VELARO_FILE_SCOPE {

using AppUnsentTest = AppChatE2E;

qsizetype copiesIn(const ConversationPtr& chat, const QString& id) {
  if (!chat) return 0;
  return std::ranges::count_if(chat->messages(), [&](const models::Message& message) { return message.id() == id; });
}

// A text written while the relay is down waits in the sender's chat, goes
// out after the sender's restart once the relay is back, and is in each
// chat once.
TEST_F(AppUnsentTest, ATextSentWhileTheRelayIsDownArrivesOnceAfterARestart) {
  Person alice = online("alice");
  Person bob = online("bob");
  befriend(alice, bob);

  relay_.stop();
  const QString id = say(alice, bob, "written while the relay was down");
  ASSERT_FALSE(id.isEmpty());
  EXPECT_EQ(alice.state().unsentTexts(*alice.account).size(), 1);

  stop(*alice.side);
  relay_.restart();
  start(*alice.side);
  alice.account = alice.state().masters().first()->subs.first();
  bob.state().messenger()->retryNow();

  ASSERT_TRUE(arrives(bob, alice.sid(), id, [](const models::Message& message) {
    return message.text() == "written while the relay was down";
  }));
  ASSERT_TRUE(waitFor([&] { return alice.state().unsentTexts(*alice.account).isEmpty(); }));
  settle(*alice.side);
  settle(*bob.side);
  EXPECT_EQ(copiesIn(chatOf(bob, alice.sid()), id), 1);
  EXPECT_EQ(copiesIn(chatOf(alice, bob.sid()), id), 1);
}

}  // namespace
}  // namespace velaro::app::testing
