/*
 * Runs alice's direct messaging through a Messenger, which owns her connections, while bob is an
 * ordinary test client. The test takes them through registration, an invite, a request and its
 * acceptance, then a message each way. Finally it suspends and wakes the Messenger to see that the
 * connection returns and no message is delivered twice.
 */
#include <gtest/gtest.h>

#include "messaging_fixture.h"
#include "services/messaging/direct_engine.h"
#include "services/messaging/key_copies.h"
#include "services/messaging/group/group_messenger.h"
#include "support/qt_await.h"

namespace velaro::app::testing {
namespace VELARO_FILE_SCOPE {

using velaro::testing::await;

// A client whose 1:1 side runs inside the Messenger's connections.
struct MessengerClient {
  // The parts refer to each other: the Messenger is built from the direct engine's parts, while
  // that engine needs the Messenger. So direct is created first and attached once the rest exists.
  MessengerClient(const RelayEndpoint& endpoint, Clock& clock, const QString& username)
      : keysFrom(endpoint, clock, username),
        http(endpoint),
        sockets(endpoint),
        groups(state, clock, direct, nullptr),
        messenger(state, clock, http, sockets, endpoint.host, direct.parts(groups)) {
    direct.attach(messenger, state, clock, groups);
  }

  DirectClient keysFrom;  // only for making the identity
  MemoryGroupState state;
  SocketHttpTransport http;
  QtWsConnector sockets;
  // Members are built in the order they are declared, so direct and groups must stay above
  // messenger, which takes them in its constructor.
  messaging::DirectEngine direct;
  messaging::GroupMessenger groups;
  Messenger messenger;
  AccountPtr account;
};

TEST_F(MessagingE2E, TheOneToOneSideRunsInsideTheMessenger) {
  MessengerClient alice(endpoint_, clock_, "alice");
  await(alice.keysFrom.createIdentity());
  // The identity made by the helper client is copied into the state the Messenger works on; the
  // helper itself does not go online.
  alice.account = alice.state.addIdentity(alice.keysFrom.account->master().id,
                                          SubAccountKeys{.sid = alice.keysFrom.account->keys.sid,
                                                         .uid = alice.keysFrom.account->keys.uid,
                                                         .username = "alice",
                                                         .ik_pub = alice.keysFrom.account->keys.ik_pub,
                                                         .ik_seed = messaging::copySecret(alice.keysFrom.account->keys.ik_seed)});
  auto& bob = newClient("bob");
  auto& engine = alice.direct.engine();
  await(engine.registration.registerAccount(alice.account));
  bringOnline(bob);
  const QString identity = alice.account->master().id;
  // Connections are looked up by the master's id, not by the SID.
  ASSERT_TRUE(waitFor([&] { return alice.messenger.isConnected(identity); }));

  const QString token = QStringLiteral("wiring-token");
  alice.account->invites.insertOrAssign(token, models::timeFromSeconds(clock_.nowSeconds() + 86'400));
  await(bob.engine.requests.sendFriendRequest(bob.account, {.h = alice.account->sid(), .t = token}, "hi",
                                              "alice", false));
  ASSERT_TRUE(waitFor([&] { return !alice.account->requests.isEmpty(); }));
  const auto contact = await(engine.requests.acceptRequest(alice.account, alice.account->requests.first()));
  // Each side needs the other's books before a message can be sent, and bob has no contact at all
  // until the acceptance reaches him.
  ASSERT_TRUE(waitFor([&] {
    const auto aliceAtBob = bob.friendOf(alice.account->sid());
    return aliceAtBob && !aliceAtBob->peerBooks.isEmpty() && !contact->peerBooks.isEmpty();
  }));

  await(engine.send.sendText(alice.account, contact, messaging::TextSend{.text = "through the messenger"}));
  await(bob.engine.send.sendText(bob.account, bob.friendOf(alice.account->sid()), messaging::TextSend{.text = "back"}));
  ASSERT_TRUE(waitFor([&] {
    return alice.state.messagesWith(bob.sid()).size() == 1 && texts(bob, alice.account->sid()).size() == 1;
  }));
  // Lets the acknowledgements go out before the connection is closed, so that the relay has no
  // reason to deliver the message again.
  settle();
  await(alice.messenger.suspend());
  alice.messenger.wake();
  ASSERT_TRUE(waitFor([&] { return alice.messenger.isConnected(identity); }));
  settle();
  // Still one: the reconnect brought no second copy.
  EXPECT_EQ(alice.state.messagesWith(bob.sid()).size(), 1);
  EXPECT_EQ(alice.state.messagesWith(bob.sid()).first().text(), "back");
  await(alice.messenger.suspend());
}

}  // namespace
}  // namespace velaro::app::testing
