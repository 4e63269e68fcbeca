/*
 * Runs two or three full clients against a real relay process and checks what each side ends up
 * holding. The tests disturb the exchange with used-up keys, rotations, closed sockets, delayed
 * answers, repeated deliveries or a relay restart. Sending is awaited but arrival is not, so the
 * receiver's state is polled with waitFor before it is checked. settle is used where a late extra
 * item would be the failure, since a count that is already right would otherwise pass too early.
 */
#include <gtest/gtest.h>

#include "messaging_fixture.h"
#include "runtime/log.h"
#include "services/messaging/bundle_json.h"
#include "services/messaging/key_copies.h"
#include "support/qt_await.h"

namespace velaro::app::testing {
namespace VELARO_FILE_SCOPE {

using messaging::copySecret;
using messaging::TextSend;
using velaro::testing::await;

// Needs the two clients to be friends already, because the recipient is looked up in the sender's
// list. The result is the message id, which also appears as the id of the delivered frame.
// Returning says nothing about the other side having received the text.
QString sendText(DirectClient& from, DirectClient& to, const QString& text) {
  return await(from.engine.send.sendText(from.account, from.friendOf(to.sid()), TextSend{.text = text}));
}

TEST_F(MessagingE2E, RegistersBecomesFriendsByInviteAndTextsBothWays) {
  auto& alice = onlineClient("alice");
  auto& bob = onlineClient("bob");
  ASSERT_TRUE(alice.account->device());
  // Fetched through bob's connection, so the check compares alice's own keys with what others are
  // given.
  const auto bundle = await(bob.relay.getBundle(alice.sid()));
  ASSERT_TRUE(bundle);
  EXPECT_TRUE(alice.engine.bundles.ownBundle(*alice.account, *bundle));

  befriend(alice, bob);
  EXPECT_EQ(bob.friendOf(alice.sid())->username, "alice");
  EXPECT_EQ(alice.friendOf(bob.sid())->username, "bob");
  EXPECT_TRUE(bob.account->pending.isEmpty());
  EXPECT_TRUE(alice.account->requests.isEmpty());
  EXPECT_EQ(alice.state.notesWith(bob.sid()).size(), 1);

  sendText(alice, bob, "hi bob");
  sendText(bob, alice, "hi alice");
  sendText(bob, alice, "how are you");
  ASSERT_TRUE(
      waitFor([&] { return texts(alice, bob.sid()).size() == 2 && texts(bob, alice.sid()).size() == 1; }));
  EXPECT_EQ(texts(alice, bob.sid()), QStringList({"hi alice", "how are you"}));
  EXPECT_EQ(texts(bob, alice.sid()), QStringList({"hi bob"}));

  settle();
  // A lower bound, because befriending also delivers items to alice, such as bob's request and his
  // keybook, besides the two texts.
  EXPECT_GE(alice.acked, 3);

  // Reconnecting delivers nothing again: everything was acknowledged.
  await(alice.disconnect());
  alice.connect();
  ASSERT_TRUE(waitFor([&] { return alice.socketConnected(); }));
  // The count is already 2 before the reconnect, so waiting for 2 would prove nothing; repeated
  // deliveries get time to show up first.
  settle();
  EXPECT_EQ(texts(alice, bob.sid()).size(), 2);
}

TEST_F(MessagingE2E, KeybookRunsOutFallsBackToTheFkAndIsRefilled) {
  auto& alice = onlineClient("alice");
  auto& bob = onlineClient("bob");
  befriend(alice, bob);

  // Bob has used all of alice's one-time keys but one.
  auto aliceAtBob = bob.friendOf(alice.sid());
  // Taken before the sends, so that a higher number later can only mean a newer keybook from alice
  // has arrived.
  const std::int64_t seqBefore = aliceAtBob->peerKeybookSeq;
  // next is the index of the first unused key, and next equal to the size means the book is used
  // up. The following line steps the last book back by one: with 10 keys next becomes 9, the first
  // text takes that key and the second finds none.
  for (auto& book : aliceAtBob->peerBooks) book.next = book.pubs.size();
  aliceAtBob->peerBooks.last().next = aliceAtBob->peerBooks.last().pubs.size() - 1;

  sendText(bob, alice, "last one-time key");
  sendText(bob, alice, "sealed to the FK");
  // The third text must wait for the refill, or it would be sealed like the second and never touch
  // the new book.
  ASSERT_TRUE(waitFor([&] { return aliceAtBob->peerKeybookSeq > seqBefore && alice.chainIdle(); }));
  EXPECT_TRUE(aliceAtBob->ready(clock_.nowSeconds()));
  sendText(bob, alice, "from the new book");
  ASSERT_TRUE(waitFor([&] { return texts(alice, bob.sid()).size() == 3; }));
  EXPECT_EQ(texts(alice, bob.sid()),
            QStringList({"last one-time key", "sealed to the FK", "from the new book"}));
}

TEST_F(MessagingE2E, FkAndEkRotateWhileMessagesAreInFlight) {
  auto& alice = onlineClient("alice");
  auto& bob = onlineClient("bob");
  auto& carol = onlineClient("carol");
  befriend(alice, bob);

  // While alice is away bob writes, alice rotates her FK for bob, bob writes
  // again before he has seen the update.
  await(alice.disconnect());
  // Bob's socket is closed too, so he cannot learn of the new FK before his second text. Sending
  // still works without a socket, and the texts wait at the relay for alice.
  await(bob.disconnect());
  sendText(bob, alice, "before the rotation");
  auto bobAtAlice = alice.friendOf(bob.sid());
  const QByteArray oldFk = bobAtAlice->myFk->pub;
  // rotateFk is given the friend with the next key already in place, so this assignment has to
  // come first. The device seed is copied, which leaves the device its own.
  bobAtAlice->myFkNext = newFk({.dk_seed = copySecret(alice.account->device()->dk_seed),
                                .sid = alice.sid(),
                                .peer_sid = bob.sid(),
                                .now = clock_.nowSeconds()});
  await(alice.engine.bundles.rotateFk(alice.account, bobAtAlice, clock_.nowSeconds()));
  // The replaced key is kept as the previous one, since bob goes on holding it until he
  // reconnects.
  EXPECT_EQ(bobAtAlice->myFkPrev->pub, oldFk);
  sendText(bob, alice, "during the rotation");

  // Carol asks alice while alice's EK is replaced.
  const QString token = issueInvite(alice);
  // Sent before the EK is replaced and collected after it, so a request made under the old EK has
  // to be taken by a device that already holds the new one.
  await(carol.engine.requests.sendFriendRequest(carol.account, {.h = alice.sid(), .t = token}, "hi", "alice",
                                                false));
  const QByteArray oldEk = alice.account->device()->ek_pub;
  await(alice.engine.bundles.replaceEk(alice.account, messaging::copyDeviceKeys(*alice.account->device()),
                                       clock_.nowSeconds()));
  EXPECT_EQ(alice.account->prevEk()->pub, oldEk);
  EXPECT_NE(alice.account->device()->ek_pub, oldEk);

  alice.connect();
  bob.connect();
  // Waiting for bob to hold alice's new FK matters for the next step: without it the text after
  // the rotation could still be sent under the old one.
  ASSERT_TRUE(waitFor([&] {
    return texts(alice, bob.sid()).size() == 2 && alice.account->requests.size() == 1 &&
           bob.friendOf(alice.sid())->peerFkPub == bobAtAlice->myFk->pub;
  }));
  EXPECT_EQ(texts(alice, bob.sid()), QStringList({"before the rotation", "during the rotation"}));
  EXPECT_EQ(alice.account->requests.first().sid, carol.sid());

  sendText(bob, alice, "after the rotation");
  sendText(alice, bob, "new keys both ways");
  ASSERT_TRUE(
      waitFor([&] { return texts(alice, bob.sid()).size() == 3 && texts(bob, alice.sid()).size() == 1; }));
  const auto bundle = await(bob.relay.getBundle(alice.sid()));
  EXPECT_TRUE(alice.engine.bundles.ownBundle(*alice.account, *bundle));
}

TEST_F(MessagingE2E, ProfileAndAvatarReachTheFriend) {
  auto& alice = onlineClient("alice");
  auto& bob = onlineClient("bob");
  befriend(alice, bob);

  const QByteArray picture = QByteArray::fromHex("89504e470d0a1a0a") + QByteArray(2'000, 'p');
  alice.account->nickname = "Alice A.";
  alice.account->setAvatarImage(picture);
  // Marks bob as still owed the new profile; the send works this set off, and an empty set
  // afterwards means that the update has gone out, not that bob has it.
  alice.account->profileUnsent.insert(bob.sid());
  await(alice.engine.profiles.sendProfileUpdates(alice.account));
  EXPECT_TRUE(alice.account->profileUnsent.isEmpty());

  auto aliceAtBob = bob.friendOf(alice.sid());
  // The avatar has to be present before the next line dereferences the optional.
  ASSERT_TRUE(waitFor([&] { return aliceAtBob->peerAvatarImage().has_value(); }));
  EXPECT_EQ(*aliceAtBob->peerAvatarImage(), picture);
  EXPECT_EQ(aliceAtBob->nickname, "Alice A.");
  EXPECT_EQ(aliceAtBob->peerAvatarVer, alice.account->avatarVer());
  EXPECT_GE(bob.state.avatarSaves, 1);
}

TEST_F(MessagingE2E, CrossingRequestsMakeOneFriendship) {
  auto& alice = onlineClient("alice");
  auto& bob = onlineClient("bob");
  // With both sockets closed neither side sees the other's request before sending its own, which
  // is what makes them cross.
  await(alice.disconnect());
  await(bob.disconnect());
  const QString toAlice = issueInvite(alice);
  const QString toBob = issueInvite(bob);
  // Each side uses the token the other issued: alice sends to bob's sid with toBob, and bob does
  // the reverse.
  await(alice.engine.requests.sendFriendRequest(alice.account, {.h = bob.sid(), .t = toBob}, "hi", "bob", false));
  await(bob.engine.requests.sendFriendRequest(bob.account, {.h = alice.sid(), .t = toAlice}, "hi", "alice", false));
  alice.connect();
  bob.connect();
  // Nobody calls acceptRequest in this test, so the two requests have to settle each other. Both
  // pending lists must empty and both chains go idle before the friends are counted, or a second
  // entry could still be on its way.
  ASSERT_TRUE(waitFor([&] {
    return alice.friendOf(bob.sid()) && bob.friendOf(alice.sid()) && alice.account->pending.isEmpty() &&
           bob.account->pending.isEmpty() && alice.chainIdle() && bob.chainIdle();
  }));
  EXPECT_EQ(alice.account->friends.size(), 1);
  EXPECT_EQ(bob.account->friends.size(), 1);
  EXPECT_TRUE(alice.account->requests.isEmpty());
  EXPECT_TRUE(bob.account->requests.isEmpty());
  sendText(alice, bob, "crossed");
  sendText(bob, alice, "and met");
  ASSERT_TRUE(
      waitFor([&] { return texts(alice, bob.sid()).size() == 1 && texts(bob, alice.sid()).size() == 1; }));
}

TEST_F(MessagingE2E, RequestTimedOutAfterTheRelayTookItIsRepeatedOnce) {
  auto& alice = onlineClient("alice");
  auto& bob = onlineClient("bob");
  const QString token = issueInvite(alice);
  const std::string inbox = "/v1/" + alice.sid().toStdString() + "/inbox";
  // The pending entry serves as the sign that bob's request is under way, so it has to be stored
  // before the relay's answer comes.
  const auto failure = timeOutWhileRelayWorks(
      [&] {
        return bob.engine.requests.sendFriendRequest(bob.account, {.h = alice.sid(), .t = token}, "hi",
                                                     "alice", false);
      },
      "POST", inbox, [&] { return !bob.account->pending.isEmpty(); });
  ASSERT_TRUE(failure);
  // The entry must survive the failure, because the retry takes its id from there; the assertion
  // also guards the begin() below.
  ASSERT_EQ(bob.account->pending.size(), 1);
  const QString reqId = bob.account->pending.begin()->second.reqId;

  // Retried by the user: the same id, which the relay and alice take once.
  await(bob.engine.requests.sendFriendRequest(bob.account, {.h = alice.sid(), .t = token}, "hi", "alice",
                                              false));
  EXPECT_EQ(bob.account->pending.begin()->second.reqId, reqId);
  ASSERT_TRUE(waitFor([&] { return !alice.account->requests.isEmpty(); }));
  // Gives a second copy of the request time to reach alice before the count is judged.
  settle();
  EXPECT_EQ(alice.account->requests.size(), 1);
  await(alice.engine.requests.acceptRequest(alice.account, alice.account->requests.first()));
  ASSERT_TRUE(waitFor([&] { return bob.friendOf(alice.sid()) != nullptr; }));
}

// The relay hands alice's acceptance to bob at once but answers her post
// late: what bob sends on it (his keybook and his profile) reaches her,
// sealed to the FK she offered, before she has stored him. It waits for her
// acceptance instead of being dropped as sealed to an unknown key.
TEST_F(MessagingE2E, WhatTheRequesterSendsBeforeTheAcceptanceIsAnsweredIsKept) {
  auto& alice = onlineClient("alice");
  auto& bob = onlineClient("bob");
  bob.account->nickname = "Bob B.";
  const QString token = issueInvite(alice);
  await(bob.engine.requests.sendFriendRequest(bob.account, {.h = alice.sid(), .t = token}, "hi", "alice", false));
  ASSERT_TRUE(waitFor([&] { return !alice.account->requests.isEmpty(); }));
  // Set only after bob's request has arrived, and aimed at posts to bob's inbox, where alice's
  // acceptance goes.
  setFaults({{"http",
              {{{"method", "POST"},
                {"path", "/v1/" + bob.sid().toStdString() + "/inbox"},
                {"action", "answer_late"},
                {"delay_ms", 4'000}}}}});
  bool accepted = false;
  // The coroutine reaches its captures through the lambda object, so the lambda has to be a named
  // local that outlives the task; calling a temporary would leave the captures dangling once it is
  // suspended.
  auto accept = [&]() -> QCoro::Task<void> {
    co_await alice.engine.requests.acceptRequest(alice.account, alice.account->requests.first());
    accepted = true;
  };
  QCoro::Task<void> accepting = accept();
  ASSERT_TRUE(waitFor([&] { return accepted; }));
  const FriendPtr bobAtAlice = alice.friendOf(bob.sid());
  ASSERT_TRUE(bobAtAlice);
  // Both the profile and the keybook have to arrive; on failure the message tells which of them is
  // missing.
  ASSERT_TRUE(waitFor([&] { return bobAtAlice->nickname == "Bob B." && !bobAtAlice->peerBooks.isEmpty(); }))
      << "nickname \"" << bobAtAlice->nickname.toStdString() << "\", " << bobAtAlice->peerBooks.size()
      << " keybooks";
}

TEST_F(MessagingE2E, KeybookAndEkUploadsThatTimedOutKeepTheirKeys) {
  auto& alice = onlineClient("alice");
  auto& bob = onlineClient("bob");
  befriend(alice, bob);

  // The keybook reached bob although alice saw its post time out.
  auto bobAtAlice = alice.friendOf(bob.sid());
  auto aliceAtBob = bob.friendOf(alice.sid());
  const std::int64_t seq = aliceAtBob->peerKeybookSeq;
  const qsizetype books = bobAtAlice->ownBooks.size();
  const std::string bobInbox = "/v1/" + bob.sid().toStdString() + "/inbox";
  // A longer ownBooks list shows that alice stored the new book before the answer to her post,
  // which is the moment the time limit may run out.
  const auto keybookFailure =
      timeOutWhileRelayWorks([&] { return alice.engine.keybooks.sendKeybook(alice.account, bobAtAlice); },
                             "POST", bobInbox, [&] { return bobAtAlice->ownBooks.size() > books; });
  EXPECT_TRUE(keybookFailure);
  // Exactly one more: the timeout neither removes the new book nor makes another.
  EXPECT_EQ(bobAtAlice->ownBooks.size(), books + 1);
  ASSERT_TRUE(waitFor([&] { return aliceAtBob->peerKeybookSeq > seq && bob.chainIdle(); }));
  // Uses up every book but the last. With three books, indexes 0 and 1 are emptied and 2 is left,
  // so the next text needs a key from the last one, which alice can open only if she kept its
  // secrets.
  for (qsizetype i = 0; i + 1 < aliceAtBob->peerBooks.size(); ++i) {
    aliceAtBob->peerBooks[i].next = aliceAtBob->peerBooks[i].pubs.size();
  }
  sendText(bob, alice, "with a key of the timed-out book");
  ASSERT_TRUE(waitFor([&] { return texts(alice, bob.sid()).size() == 1; }));

  // The new EK is published after the upload timed out: the device keeps it
  // (the re-read bundle may already show it, and then the upload counts as done).
  const std::string bundlePath = "/v1/" + alice.sid().toStdString() + "/bundle";
  const QByteArray oldEk = alice.account->device()->ek_pub;
  const auto ekFailure = timeOutWhileRelayWorks(
      [&] {
        return alice.engine.bundles.replaceEk(
            alice.account, messaging::copyDeviceKeys(*alice.account->device()), clock_.nowSeconds());
      },
      "PUT", bundlePath, [&] { return alice.account->device()->ek_pub != oldEk; });
  if (ekFailure) relayLog(QStringLiteral("EK upload reported: ") + logErr(ekFailure));
  EXPECT_NE(alice.account->device()->ek_pub, oldEk);
  EXPECT_EQ(alice.account->prevEk()->pub, oldEk);
  // Polled because the relay may still be working on the delayed upload after the client has given
  // up on it.
  ASSERT_TRUE(waitFor([&] {
    const auto bundle = await(bob.relay.getBundle(alice.sid()));
    return bundle && messaging::readBundle(*bundle).ekPub == alice.account->device()->ek_pub;
  }));
  const auto bundle = await(bob.relay.getBundle(alice.sid()));
  EXPECT_TRUE(alice.engine.bundles.ownBundle(*alice.account, *bundle));
  EXPECT_EQ(alice.inUseElsewhereMarks, 0);
}

TEST_F(MessagingE2E, DuplicateDeliveryShowsEachMessageOnce) {
  auto& alice = onlineClient("alice");
  auto& bob = onlineClient("bob");
  befriend(alice, bob);
  // Set before alice reconnects, so her new socket is opened with the fault already in force.
  setFaults({{"socket", {{"duplicate_msgs", true}}}});
  await(alice.disconnect());
  alice.connect();
  ASSERT_TRUE(waitFor([&] { return alice.socketConnected(); }));
  // Both copies of each message must have come before the count is judged.
  QMap<QString, int> copies;
  // Counts raw frames by id, before the question of what is shown. A frame without an id is
  // counted under the empty string and does not disturb the two counts that matter.
  alice.frameTap = [&](const Frame& frame) { ++copies[QString::fromStdString(frame.value("id", std::string()))]; };
  const QString one = sendText(bob, alice, "one");
  const QString two = sendText(bob, alice, "two");
  ASSERT_TRUE(waitFor([&] { return copies.value(one) == 2 && copies.value(two) == 2 && alice.chainIdle(); }));
  // The tap refers to a local of this test, while the clients are closed later in the fixture's
  // destructor, so it must not stay installed.
  alice.frameTap = nullptr;
  settle();
  EXPECT_EQ(texts(alice, bob.sid()), QStringList({"one", "two"}));
}

TEST_F(MessagingE2E, RelayRestartLosesNothingQueued) {
  auto& alice = onlineClient("alice");
  auto& bob = onlineClient("bob");
  befriend(alice, bob);
  await(alice.disconnect());
  for (int i = 0; i < 3; ++i) sendText(bob, alice, QStringLiteral("queued %1").arg(i));
  // The three texts exist only at the relay at this point, as alice is offline, so they have to
  // outlive its crash.
  relay_.crash_and_restart();
  alice.connect();
  ASSERT_TRUE(waitFor([&] { return texts(alice, bob.sid()).size() == 3; }));
  settle();
  EXPECT_EQ(texts(alice, bob.sid()), QStringList({"queued 0", "queued 1", "queued 2"}));

  // A storage failure keeps the item and its key: it succeeds when it comes again.
  alice.state.failNextReceive = true;
  sendText(bob, alice, "after a failed save");
  // The flag going back to false shows that the failing save has really happened; without that
  // check the count of 3 could simply mean the text had not arrived yet.
  ASSERT_TRUE(waitFor([&] { return !alice.state.failNextReceive && alice.chainIdle(); }));
  EXPECT_EQ(texts(alice, bob.sid()).size(), 3);
  // The unsaved text was not acknowledged, so a new connection makes the relay deliver it again,
  // and the count goes from 3 to 4.
  await(alice.disconnect());
  alice.connect();
  ASSERT_TRUE(waitFor([&] { return texts(alice, bob.sid()).size() == 4; }));
}

}  // namespace
}  // namespace velaro::app::testing
