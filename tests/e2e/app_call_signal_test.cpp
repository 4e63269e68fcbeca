/*
 * Plays call signalling between two application states over the real relay with no media in it.
 * Alice's side has no call of its own: the fixture builds a bare call_offer and posts it to Bob,
 * whose call service rings, times out or declines as it would for a real caller. Time moves only
 * through the fixture's clock in the ringing test, while the shutdown test holds one HTTP answer
 * back with a relay fault and stops Bob's side during that delay.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "app_chat_e2e.h"
#include "bindings/call.h"
#include "services/messaging/direct_messaging.h"
#include "runtime/uuid_v7.h"

namespace velaro::app::testing {
namespace VELARO_FILE_SCOPE {

class AppCallSignalTest : public AppChatE2E {
 protected:
  // A call offer as a caller's device sends it; no media stands behind it.
  void sendOffer(Person& from, const Person& to, const QString& callId) {
    const QByteArray offer = encodeCallOffer({.offer = {.call_id = callId,
                                                        .key = SecretBytes::copyOf(QByteArray(32, 5)),
                                                        .sdp = QStringLiteral("v=0"),
                                                        .media = QStringLiteral("audio")}});
    QCoro::Task<QString> sending = from.state().direct().send.sendSystemByMk(
        from.account, friendOf(from, to.sid()), QStringLiteral("call_offer"), offer, callId,
        messaging::PushKind::voice);
    await(std::move(sending));
  }

  // Arms a relay fault through the person's relay client.
  static void setFaults(Person& person, const nlohmann::json& faults) {
    // A fault is matched by the method and path in the JSON, not by who armed it, so Alice's
    // client can delay a post that Bob makes.
    const RelayReply reply = await(person.state().messenger()->relay().send(
        "POST", QStringLiteral("/test/faults"), QByteArray::fromStdString(faults.dump())));
    // ASSERT leaves only this helper; the calling test still runs on after a failure here.
    ASSERT_EQ(reply.status, 200);
  }

  static bool faultsTaken(Person& person) {
    // http_armed drops to 0 once the armed fault has been used, which tells the test that the
    // matching request has reached the relay.
    const RelayReply reply = await(person.state().messenger()->relay().send("GET", QStringLiteral("/test/faults")));
    return nlohmann::json::parse(reply.body.toStdString())["http_armed"] == 0;
  }
};

TEST_F(AppCallSignalTest, AFriendsOfferRingsOnceAndRingsOutAsAMissedCall) {
  Person alice = online("alice");
  Person bob = online("bob");
  befriend(alice, bob);
  const QString callId = app::uuidV7(clock_.nowMs());

  sendOffer(alice, bob, callId);
  ASSERT_TRUE(waitFor([&] { return bob.state().calls()->call().has_value(); }));
  const calls::CallInfo ringing = *bob.state().calls()->call();
  EXPECT_EQ(ringing.callId, callId);
  EXPECT_EQ(ringing.phase, calls::CallPhase::ringing);
  EXPECT_EQ(ringing.peerSid, alice.sid());

  // 50 s is past the ringing limit, so the call ends by itself with nobody touching it.
  clock_.advance(50'000);
  settle(*bob.side);
  EXPECT_EQ(bob.state().calls()->call()->endReason, calls::CallEndReason::timeout);
  const ConversationPtr chat = chatOf(bob, alice.sid());
  ASSERT_TRUE(chat);
  const models::Message& note = chat->messages().last();
  EXPECT_EQ(note.text(), QStringLiteral("语音通话 未接来电"));
  ASSERT_TRUE(note.call());
  EXPECT_EQ(note.call()->status, models::CallNoteStatus::missed);
  ASSERT_EQ(bob.account->callLogs.size(), 1);
  EXPECT_EQ(bob.account->callLogs[0].id, callId);
  EXPECT_EQ(bob.account->callLogs[0].result, models::CallResult::missed);

  // The same offer once more, as a replay would bring it: nothing rings.
  clock_.advance(2'000);
  // call() still held the ended call after the timeout, so the 2 s must clear it first, or the
  // wait below would pass on the old call. The replay goes out ahead of the new offer so that it
  // has its chance to ring.
  sendOffer(alice, bob, callId);
  sendOffer(alice, bob, app::uuidV7(clock_.nowMs()));
  ASSERT_TRUE(waitFor([&] { return bob.state().calls()->call().has_value(); }));
  EXPECT_NE(bob.state().calls()->call()->callId, callId) << "only the new offer rings";
  EXPECT_EQ(bob.account->callLogs.size(), 1);
}

TEST_F(AppCallSignalTest, ACallEndStillOnItsWayAtShutdownIsAnsweredBeforeTheStateGoes) {
  Person alice = online("alice");
  Person bob = online("bob");
  befriend(alice, bob);
  // Kept as a list so that the comparison at the end would also catch a second call_end.
  QStringList endReasons;
  // Alice's side only listens: the offer below has no call behind it there.
  alice.state().direct().handlers.callSignal = [&endReasons](AccountPtr, FriendPtr, const Inbound& inner) {
    if (inner.op == u"call_end") endReasons.append(decodeCallEnd({.data = inner.payload}).reason);
  };
  sendOffer(alice, bob, app::uuidV7(clock_.nowMs()));
  ASSERT_TRUE(waitFor([&] { return bob.state().calls()->call().has_value(); }));

  // The relay answers the call_end's post only after the shutdown began; the
  // answer must not find the relay client destroyed.
  setFaults(alice, {{"http",
                     {{{"method", "POST"},
                       {"path", ("/v1/" + alice.sid() + "/inbox").toStdString()},
                       {"action", "delay"},
                       {"delay_ms", 3'000}}}}});
  QCoro::Task<void> declining = bob.state().calls()->decline();
  await(std::move(declining));
  // Stopping before the relay has taken the post could end the side with nothing in flight; from
  // here the stop falls within the 3,000 ms delay.
  ASSERT_TRUE(waitFor([&] { return faultsTaken(alice); }));
  stop(*bob.side);

  ASSERT_TRUE(waitFor([&] { return !endReasons.isEmpty(); }));
  EXPECT_EQ(endReasons, QStringList{QStringLiteral("decline")});
}

}  // namespace VELARO_FILE_SCOPE
}  // namespace velaro::app::testing
