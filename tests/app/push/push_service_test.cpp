/*
 * Runs the push service against fakes for the app state, relay, token source and notifier, with
 * the real key store over a fake secret store. Each test sets the accounts, starts the service
 * with a token, then raises state.changed or calls the release hook, and counts what reached the
 * relay. Work runs as coroutines on the event loop, so a test has to settle before it looks at the
 * results.
 */
#include "push/push_service.h"

#include <gtest/gtest.h>

#include <QCoreApplication>

#include "drive.h"
#include "push/push_fakes.h"
#include "secret_service/fake_secret_store.h"
#include "support/log_capture.h"

namespace velaro::app {
namespace VELARO_FILE_SCOPE {

using testing::pushAccount;

class PushServiceTest : public ::testing::Test {
 protected:
  void settle() {
    // A resumed coroutine may queue more work, hence many rounds; the fixed number keeps a loop
    // that never goes idle from hanging the test.
    for (int round = 0; round < 50; ++round) QCoreApplication::processEvents();
  }
  void startWith(const QString& token) {
    // The token has to be in place before start, which asks the source for it.
    tokens.token = token;
    testing::drive(push.start(), clock);
    settle();
  }
  QStringList registeredSids() const {
    QStringList sids;
    for (const auto& r : relay.registrations) sids.push_back(r.sid);
    return sids;
  }

  VirtualClock clock;
  testing::FakePushAppState state;
  testing::FakePushRelay relay;
  testing::FakeTokenSource tokens;
  velaro::testing::FakeSecretStore secrets;
  SecurePushKeyStore keys{secrets};
  testing::RecordingNotifier notifier;
  // Declared last because it holds references to the members above: it is built after them and
  // destroyed before them.
  PushService push{state, relay, tokens, keys, notifier, clock};
};

TEST_F(PushServiceTest, RegistersEachWantedSidOnce) {
  PushAccount elsewhere = pushAccount("u3", "S3");
  elsewhere.inUseElsewhere = true;
  PushAccount keyless = pushAccount("u4", "S4");
  keyless.hasDeviceKeys = false;
  // Five accounts leave two sids: S1 is shared by u1 and u1b, S3 is in use elsewhere and S4 has no
  // device keys.
  state.accounts = {pushAccount("u1", "S1"), pushAccount("u2", "S2"), pushAccount("u1b", "S1"), elsewhere, keyless};
  // With the gate closed, both changes arrive while the first registrations are still under way
  // and must not start them again. The change after the gate opens checks the same for finished
  // ones.
  relay.gated = true;
  startWith(QStringLiteral("token-123456789"));
  state.changed();
  state.changed();
  relay.openGate();
  settle();
  state.changed();
  settle();
  QStringList sids = registeredSids();
  // Sorted because the order in which accounts register is not part of the rule.
  sids.sort();
  EXPECT_EQ(sids, (QStringList{"S1", "S2"}));
  const auto& body = relay.registrations.front().body;
  EXPECT_EQ(body["fcmToken"], "token-123456789");
  EXPECT_EQ(body["platform"], "android");
  EXPECT_EQ(QByteArray::fromBase64(QByteArray::fromStdString(body["key"].get<std::string>()), QByteArray::Base64UrlEncoding).size(), 32);
  EXPECT_EQ(body.size(), 3u);
  EXPECT_EQ(notifier.clears, 1);
}

TEST_F(PushServiceTest, FailedRegistrationWaitsTenMinutes) {
  state.accounts = {pushAccount("u1", "S1")};
  relay.failing = {QStringLiteral("S1")};
  velaro::testing::LogCapture log;
  startWith(QStringLiteral("tok"));
  EXPECT_TRUE(log.lines().contains(QStringLiteral("[relay] register push S1 failed: runtime_error: relay down")));
  relay.failing.clear();
  // 599'000 ms is one second short of the ten minutes. The failed attempt is itself recorded, so a
  // count of 1 means no retry yet; the next 1'000 ms make the retry due, but still only when a
  // change comes.
  clock.advance(599'000);
  state.changed();
  settle();
  EXPECT_EQ(relay.registrations.size(), 1);
  clock.advance(1'000);
  state.changed();
  settle();
  EXPECT_EQ(relay.registrations.size(), 2);
  state.changed();
  settle();
  EXPECT_EQ(relay.registrations.size(), 2);
}

TEST_F(PushServiceTest, NewTokenRegistersAgainWithANewKey) {
  state.accounts = {pushAccount("u1", "S1")};
  startWith(QStringLiteral("tok-a"));
  testing::drive(push.setToken(QStringLiteral("tok-b")), clock);
  settle();
  // The first token comes back, yet three registrations must show three different keys: an earlier
  // key is not taken up again.
  testing::drive(push.setToken(QStringLiteral("tok-a")), clock);
  settle();
  ASSERT_EQ(relay.registrations.size(), 3);
  QSet<std::string> keysSeen;
  for (const auto& r : relay.registrations) keysSeen.insert(r.body["key"].get<std::string>());
  EXPECT_EQ(keysSeen.size(), 3);
  EXPECT_EQ(relay.registrations.back().body["fcmToken"], "tok-a");
}

TEST_F(PushServiceTest, AccountsNoLongerWantedAreUnregistered) {
  state.accounts = {pushAccount("u1", "S1"), pushAccount("u2", "S2")};
  startWith(QStringLiteral("tok"));
  state.accounts[1].inUseElsewhere = true;
  state.changed();
  settle();
  ASSERT_EQ(relay.deletions.size(), 1);
  EXPECT_EQ(relay.deletions.front().sid, QStringLiteral("S2"));
  EXPECT_EQ(relay.deletions.front().token, QStringLiteral("tok"));
  // The deletion is signed by the account that used the sid, although that account is now in use
  // elsewhere.
  EXPECT_EQ(relay.deletions.front().signedBy, QStringLiteral("u2"));
}

TEST_F(PushServiceTest, ReleaseKeepsSidsOtherAccountsStillUse) {
  const PushAccount a = pushAccount("u1", "S1");
  const PushAccount b = pushAccount("u1b", "S1");
  const PushAccount c = pushAccount("u2", "S2");
  state.accounts = {a, b, c};
  startWith(QStringLiteral("tok"));
  // u1b still uses S1, so releasing u1 deletes nothing at the relay.
  testing::drive(state.releaseHook({a}), clock);
  EXPECT_TRUE(relay.deletions.isEmpty());

  testing::drive(state.releaseHook({c}), clock);
  ASSERT_EQ(relay.deletions.size(), 1);
  EXPECT_EQ(relay.deletions.front().sid, QStringLiteral("S2"));
  // The released account now leaves the list as well. S2 is already gone, so this change must not
  // delete it twice or register anything anew.
  state.accounts = {a, b};
  state.changed();
  settle();
  EXPECT_EQ(relay.deletions.size(), 1);
  EXPECT_EQ(relay.registrations.size(), 2);
}

TEST_F(PushServiceTest, FailedReleasePutsTheRestBackInStep) {
  const PushAccount a = pushAccount("u1", "S1");
  state.accounts = {a};
  startWith(QStringLiteral("tok"));
  relay.failing = {QStringLiteral("S1")};
  EXPECT_THROW(testing::drive(state.releaseHook({a}), clock), std::runtime_error);
  settle();
  // S1 is still registered after the failed deletion, so bringing things back in step adds no
  // second registration.
  EXPECT_EQ(relay.registrations.size(), 1);
  relay.failing.clear();
  testing::drive(state.releaseHook({a}), clock);
  // The failed deletion was recorded too: one failed and one successful make 2.
  EXPECT_EQ(relay.deletions.size(), 2);
}

TEST_F(PushServiceTest, WithoutATokenNothingIsRegistered) {
  state.accounts = {pushAccount("u1", "S1")};
  // This source yields no token here, so neither start, asked nor a change may reach the relay or
  // even create a key in the secret store.
  FcmTokenSource fcm;
  PushService desktop(state, relay, fcm, keys, notifier, clock);
  testing::drive(desktop.start(), clock);
  testing::drive(desktop.asked(), clock);
  state.changed();
  settle();
  EXPECT_TRUE(relay.registrations.isEmpty());
  EXPECT_TRUE(secrets.entries().empty());
}

}  // namespace
}  // namespace velaro::app
