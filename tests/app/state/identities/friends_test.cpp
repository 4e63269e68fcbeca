#include <gtest/gtest.h>

#include "identity_fixture.h"
#include "network/error_text.h"
#include "runtime/errors.h"
#include "state/relay_call.h"

namespace velaro::app::testing {
namespace VELARO_FILE_SCOPE {

class FriendsTest : public IdentityStateTest {
 protected:
  // The account is built from the identity, so the identity must stay declared before it: members
  // are initialised in the order of their declaration, not of this list.
  FriendsTest() : identity(addIdentity("m1")), account(addAccount(*identity, "u1")) {}

  QStringList sidsOf(const QList<models::FriendRequest>& requests) const {
    QStringList sids;
    for (const auto& request : requests) sids.append(request.sid);
    return sids;
  }

  MasterPtr identity;
  AccountPtr account;
};

TEST_F(FriendsTest, AddingAFriendAgainRevivesTheOneThere) {
  const FriendPtr added = state().addFriend(account, "f1", true);
  EXPECT_TRUE(added->verified);
  EXPECT_TRUE(added->connected);
  // Puts the friend into the state left by a broken connection and a new application. Adding the
  // SID again must return the same object, reset both flags and mark it for saving.
  added->connected = false;
  added->reapplied = true;
  added->changed = false;
  EXPECT_EQ(state().addFriend(account, "f1", false), added);
  EXPECT_TRUE(added->connected);
  EXPECT_FALSE(added->reapplied);
  EXPECT_TRUE(added->changed);
  EXPECT_EQ(account->friends.size(), 1);
}

TEST_F(FriendsTest, RemovingAFriendDropsItsConversationAndRecoveriesAndWipesItsKeysLater) {
  const FriendPtr contact = addFriend(*account, "f1");
  contact->myFk = FkKeys{.seed = SecretBytes::copyOf(QByteArray(32, 1)), .pub = QByteArray(32, 2)};
  const ConversationPtr conversation = state().conversationWith(account, contact);
  account->requests = {plainRequest("f1", "r1")};
  account->recoveries = {plainRequest("f1", "r2"), plainRequest("f2", "r3")};

  state().removeFriend(account, contact);
  EXPECT_TRUE(account->friends.isEmpty());
  EXPECT_TRUE(account->conversations.isEmpty());
  EXPECT_FALSE(conversation->hk);
  // An ordinary request from the removed friend stays, while its recovery goes. The conversation
  // key is dropped at once, but the friend's own key pair is kept until the wipe delay has passed
  // on the test clock.
  EXPECT_EQ(sidsOf(account->requests), QStringList{"f1"});
  EXPECT_EQ(sidsOf(account->recoveries), QStringList{"f2"});
  EXPECT_TRUE(contact->myFk);
  clock_.advance(AppState::keyWipeDelayMs);
  EXPECT_FALSE(contact->myFk);
}

TEST_F(FriendsTest, BlockingKeepsTheConversationAndDropsTheSidsRequests) {
  const FriendPtr contact = addFriend(*account, "f1");
  const ConversationPtr conversation = state().conversationWith(account, contact);
  conversation->unread = 4;
  account->requests = {plainRequest("f1", "r1"), plainRequest("f2", "r2")};
  account->recoveries = {plainRequest("f1", "r3")};

  state().block(account, "f1", "Eve");
  // The name given on blocking is kept under the SID.
  EXPECT_EQ(account->blocked.find("f1") ? *account->blocked.find("f1") : QString(), "Eve");
  EXPECT_EQ(account->conversations, QList<ConversationPtr>{conversation});
  EXPECT_EQ(conversation->unread, 0);
  EXPECT_EQ(sidsOf(account->requests), QStringList{"f2"});
  EXPECT_TRUE(account->recoveries.isEmpty());

  // Unblocking lifts the block only; the requests that blocking dropped do not come back.
  state().unblock(account, "f1");
  EXPECT_FALSE(account->isBlocked("f1"));
  EXPECT_EQ(sidsOf(account->requests), QStringList{"f2"});
  EXPECT_TRUE(account->recoveries.isEmpty());
}

TEST_F(FriendsTest, FriendSettingsMarkTheFriendForTheNextSave) {
  const FriendPtr contact = addFriend(*account, "f1");
  const struct {
    const char* name;
    std::function<void()> change;
    std::function<bool()> applied;
  } cases[] = {
      {"mute", [&] { state().setFriendMuted(contact, true); }, [&] { return contact->muted; }},
      {"note", [&] { state().setFriendNote(contact, "  Bo "); }, [&] { return contact->note == "Bo"; }},
      {"avatar", [&] { state().setFriendAvatar(contact, "p2"); }, [&] { return contact->avatar == "p2"; }},
      {"verified", [&] { state().setVerified(contact); }, [&] { return contact->verified; }},
  };
  for (const auto& c : cases) {
    // The rows share one friend, so the flag left by the row before has to be reset or a setter
    // that forgets to mark the friend would pass.
    contact->changed = false;
    c.change();
    EXPECT_TRUE(c.applied()) << c.name;
    EXPECT_TRUE(contact->changed) << c.name;
  }
}

TEST_F(FriendsTest, ASecondAcceptWhileTheFirstRunsSendsNothingMore) {
  giveDeviceKeys(*account);
  const models::FriendRequest request = introducedRequest("S-peer", "r1");
  account->requests = {request};
  auto first = state().acceptRequest(account, request);
  // The second accept must start while the first is in flight, so this waits until the first has
  // posted to the inbox, then notes the count.
  ASSERT_TRUE(runUntil([&] { return requestsTo("S-peer/inbox") > 0; }));
  const int sent = requestsTo("S-peer/inbox");
  auto second = state().acceptRequest(account, request);
  QString firstFailure;
  QString secondFailure;
  try {
    awaitAdvancing(std::move(first));
  } catch (...) {
    firstFailure = failureText(std::current_exception());
  }
  try {
    awaitAdvancing(std::move(second));
  } catch (...) {
    secondFailure = failureText(std::current_exception());
  }
  EXPECT_FALSE(firstFailure.isEmpty());
  // The second call ends with the same failure as the first, and the inbox count has not moved
  // since it began, so it joined the running accept instead of sending its own.
  EXPECT_EQ(secondFailure, firstFailure);
  EXPECT_EQ(state().lastError(), std::optional(networkErrorText()));
  EXPECT_EQ(sidsOf(account->requests), QStringList{"S-peer"}) << "a failed accept keeps the request";
  EXPECT_EQ(requestsTo("S-peer/inbox"), sent);
  EXPECT_FALSE(state().acceptingRequests());
}

TEST_F(FriendsTest, AcceptingAllRecoveriesGoesOnPastAFailure) {
  giveDeviceKeys(*account);
  account->recoveries = {introducedRequest("S-a", "r1"), plainRequest("S-b", "r2"), plainRequest("S-c", "r3")};
  // "S-a" carries an introduction and needs the relay, so it fails and stays in the list. The
  // other two are still accepted, and the failure is thrown to the caller all the same.
  EXPECT_NE(thrownClass([&] { awaitAdvancing(state().acceptAllRecoveries(account)); }), "none");
  EXPECT_EQ(sidsOf(account->recoveries), QStringList{"S-a"});
  QStringList friends;
  for (const FriendPtr& contact : account->friends) friends.append(contact->sid);
  EXPECT_EQ(friends, (QStringList{"S-b", "S-c"}));
}

TEST_F(FriendsTest, DecliningLeavesRecoveriesAlone) {
  const models::FriendRequest request = plainRequest("f1", "r1");
  account->requests = {request};
  // The same request lies in both lists, so a decline that matched by id across them would show
  // here.
  account->recoveries = {request};
  state().declineRequest(account, request);
  EXPECT_TRUE(account->requests.isEmpty());
  EXPECT_EQ(account->recoveries.size(), 1);
}

TEST_F(FriendsTest, ReapplyingAcceptsTheirRequestWhenTheyAskedFirst) {
  giveDeviceKeys(*account);
  const FriendPtr demo = addFriend(*account, "S-demo");
  demo->demo = true;
  // A demo friend is answered without the relay: the note and the flag are set and no request goes
  // out.
  EXPECT_TRUE(await(state().reapply(account, demo, "again")));
  EXPECT_TRUE(demo->reapplied);
  EXPECT_EQ(demo->reapplyNote, "again");
  EXPECT_TRUE(http_.requests.empty());

  // They asked first: a request without introduction is accepted locally.
  const FriendPtr contact = addFriend(*account, "S-peer");
  contact->connected = false;
  // Of the two waiting requests only the introduced one needs an answer through the inbox. That
  // post fails, so the result is false, an error is set and the friend is not marked as reapplied.
  account->requests = {plainRequest("S-peer", "r0"), introducedRequest("S-peer", "r1")};
  EXPECT_FALSE(awaitAdvancing(state().reapply(account, contact, "hello")));
  EXPECT_EQ(requestsTo("S-peer/bundle"), 0) << "no new request was sent";
  EXPECT_EQ(requestsTo("S-peer/inbox"), 1) << "their request was answered";
  EXPECT_TRUE(state().lastError());
  EXPECT_FALSE(contact->reapplied);
}

TEST(RelayCallGuard, TurnsNetworkFailuresIntoNoNetwork) {
  const struct {
    const char* name;
    std::exception_ptr failure;
    const char* thrown;
  } cases[] = {
      {"no network", std::make_exception_ptr(NoNetworkException("x")), "NoNetworkException"},
      {"socket", std::make_exception_ptr(SocketException("reset")), "NoNetworkException"},
      {"time-out", std::make_exception_ptr(TimeoutException("slow", 15'000)), "NoNetworkException"},
      {"refusal", std::make_exception_ptr(StateError("no")), "StateError"},
  };
  for (const auto& c : cases) {
    // The failure is passed as a parameter because a coroutine copies its parameters into its
    // frame, whereas captures would live in the lambda object.
    auto failing = [](std::exception_ptr failure) -> QCoro::Task<int> {
      std::rethrow_exception(failure);
      // Never reached, but without it the lambda would be no coroutine and would throw while the
      // argument is built, before relayCall could catch anything.
      co_return 0;
    };
    EXPECT_EQ(thrownClass([&] { await(AppState::relayCall(failing(c.failure))); }), c.thrown) << c.name;
  }
  auto answering = []() -> QCoro::Task<int> { co_return 7; };
  EXPECT_EQ(await(AppState::relayCall(answering())), 7);
}

}  // namespace
}  // namespace velaro::app::testing
