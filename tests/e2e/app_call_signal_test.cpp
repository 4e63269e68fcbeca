#include <gtest/gtest.h>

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

  clock_.advance(50'000);
  settle(*bob.side);
  EXPECT_EQ(bob.state().calls()->call()->endReason, calls::CallEndReason::timeout);
  const ConversationPtr chat = chatOf(bob, alice.sid());
  ASSERT_TRUE(chat);
  const models::Message& note = chat->messages.last();
  EXPECT_EQ(note.text(), QStringLiteral("语音通话 未接来电"));
  ASSERT_TRUE(note.call());
  EXPECT_EQ(note.call()->status, models::CallNoteStatus::missed);
  ASSERT_EQ(bob.account->callLogs.size(), 1);
  EXPECT_EQ(bob.account->callLogs[0].id, callId);
  EXPECT_EQ(bob.account->callLogs[0].result, models::CallResult::missed);

  // The same offer once more, as a replay would bring it: nothing rings.
  clock_.advance(2'000);
  sendOffer(alice, bob, callId);
  sendOffer(alice, bob, app::uuidV7(clock_.nowMs()));
  ASSERT_TRUE(waitFor([&] { return bob.state().calls()->call().has_value(); }));
  EXPECT_NE(bob.state().calls()->call()->callId, callId) << "only the new offer rings";
  EXPECT_EQ(bob.account->callLogs.size(), 1);
}

}  // namespace VELARO_FILE_SCOPE
}  // namespace velaro::app::testing
