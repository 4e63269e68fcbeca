/*
 * Checks how device keys get onto the relay and what stays on the client when the upload is
 * refused. Registration makes keys and uploads a bundle, while a takeover keeps an imported DK and
 * publishes a new EK under it. The tests arm refusals for the upload, run the call and then read
 * the bundle back from the relay, so the client's keys are compared with what was really
 * published.
 */
#include <gtest/gtest.h>

#include "messaging_fixture.h"
#include "services/messaging/bundle_json.h"
#include "services/messaging/failure_kinds.h"
#include "services/messaging/key_copies.h"
#include "support/qt_await.h"

namespace velaro::app::testing {
namespace VELARO_FILE_SCOPE {

using messaging::copySecret;
using messaging::readBundle;
using velaro::testing::await;

// Faults the upload of the client's own bundle and leaves reads alone, so a test can still fetch
// what the relay holds. Any status other than 409 gets the code "internal".
nlohmann::json bundleFault(const DirectClient& client, int status, int times) {
  return bundleRefusal("PUT", client.sid(), status, status == 409 ? "conflict" : "internal", times);
}

// Awaiting rethrows what the task threw, and that is caught here so that a test can inspect it. A
// null result means the task went through.
std::exception_ptr failureOf(QCoro::Task<void> task) {
  try {
    await(std::move(task));
  } catch (...) {
    return std::current_exception();
  }
  return nullptr;
}

// The relay refuses the first uploads, as many as times says; registered tells whether the account
// should have keys in the end.
struct RefusedUpload {
  const char* name;
  int status;
  int times;
  bool registered;
};

class RegistrationE2E : public MessagingE2E, public ::testing::WithParamInterface<RefusedUpload> {};

// One conflict is followed by a second upload that succeeds. Two conflicts use up that single
// retry. After one 500 a second upload would succeed, so the failure shows that none is made.
TEST_P(RegistrationE2E, AConflictIsSignedAgainOnceAnythingElseFailsWithoutKeys) {
  auto& alice = newClient("alice");
  setFaults({{"http", {bundleFault(alice, GetParam().status, GetParam().times)}}});

  const auto failure = failureOf(alice.engine.registration.registerAccount(alice.account));
  const auto bundle = await(alice.relay.getBundle(alice.sid()));
  if (GetParam().registered) {
    ASSERT_FALSE(failure);
    ASSERT_TRUE(alice.account->device());
    ASSERT_TRUE(bundle);
    EXPECT_TRUE(alice.engine.bundles.ownBundle(*alice.account, *bundle));
    // Registration connects the client by itself; nothing here calls for it.
    ASSERT_TRUE(waitFor([&] { return alice.socketConnected(); }));
  } else {
    ASSERT_TRUE(failure);
    EXPECT_EQ(messaging::relayStatus(failure), GetParam().status);
    // Both sides end without keys, so a later registration starts from nothing.
    EXPECT_FALSE(alice.account->device());
    EXPECT_FALSE(bundle);
  }
}

INSTANTIATE_TEST_SUITE_P(Refusals, RegistrationE2E,
                         ::testing::Values(RefusedUpload{"ConflictOnce", 409, 1, true},
                                           RefusedUpload{"ConflictTwice", 409, 2, false},
                                           RefusedUpload{"ServerError", 500, 1, false}),
                         [](const auto& test) { return std::string(test.param.name); });

TEST_F(MessagingE2E, ANewDeviceInTheSameSecondSignsAfterTheRegisteredKeys) {
  auto& alice = onlineClient("alice");
  settle();
  const auto first = await(alice.relay.getBundle(alice.sid()));
  ASSERT_TRUE(first);
  const std::int64_t registered = readBundle(*first).dkCreated;
  await(alice.disconnect());
  // Drops the keys but not the identity, so coming online again registers a new device for the
  // same SID.
  alice.account->setDevice(std::nullopt);

  bringOnline(alice);
  const auto second = await(alice.relay.getBundle(alice.sid()));
  ASSERT_TRUE(second);
  // The new keys must be dated later than the registered ones even if the clock has not moved on:
  // with 1,000 on the relay and 1,000 on the clock, the new time is 1,001.
  EXPECT_GE(readBundle(*second).dkCreated, registered + 1);
  EXPECT_EQ(readBundle(*second).dkPub, alice.account->device()->dk_pub);
}

TEST_F(MessagingE2E, ASecondAccountOfTheSameSidSharesTheDeviceKeysAndUploadsNothing) {
  auto& alice = onlineClient("alice");
  settle();
  const auto& keys = alice.account->keys;
  // Same SID and identity key as alice's account but another uid, under the same master. The seed
  // needs an explicit copy.
  auto sibling = std::make_shared<models::SubAccount>(SubAccountKeys{.sid = keys.sid,
                                                                     .uid = keys.uid + QStringLiteral("-2"),
                                                                     .username = keys.username,
                                                                     .ik_pub = keys.ik_pub,
                                                                     .ik_seed = copySecret(keys.ik_seed)},
                                                      alice.account->master());
  alice.account->master().subs.append(sibling);

  await(alice.engine.registration.registerAccount(sibling));
  settle();
  ASSERT_TRUE(sibling->device());
  EXPECT_EQ(sibling->device()->dk_pub, alice.account->device()->dk_pub);
  const auto bundle = await(alice.relay.getBundle(alice.sid()));
  ASSERT_TRUE(bundle);
  EXPECT_TRUE(alice.engine.bundles.ownBundle(*alice.account, *bundle));
  // A fresh upload would have brought another EK, so finding alice's here shows that the sibling
  // published nothing.
  EXPECT_EQ(readBundle(*bundle).ekPub, alice.account->device()->ek_pub);
}

TEST_F(MessagingE2E, ATakeoverPublishesANewEkUnderTheImportedDk) {
  auto& alice = onlineClient("alice");
  settle();
  const QByteArray dk = alice.account->device()->dk_pub;
  const QByteArray ek = alice.account->device()->ek_pub;

  // The DK must survive, as it is what proves the import belongs to the published device; only the
  // EK is replaced.
  EXPECT_TRUE(await(alice.engine.registration.takeOverImported(alice.account)));
  const auto bundle = await(alice.relay.getBundle(alice.sid()));
  ASSERT_TRUE(bundle);
  EXPECT_EQ(readBundle(*bundle).dkPub, dk);
  EXPECT_NE(readBundle(*bundle).ekPub, ek);
  EXPECT_EQ(readBundle(*bundle).ekPub, alice.account->device()->ek_pub);

  // A conflict is signed again after the bundle shows our DK.
  const QByteArray second = alice.account->device()->ek_pub;
  // The refusal forces the client to look at the published bundle. It finds its own DK there and
  // may upload again, which the fault no longer stops.
  setFaults({{"http", {bundleFault(alice, 409, 1)}}});
  EXPECT_TRUE(await(alice.engine.registration.takeOverImported(alice.account)));
  const auto again = await(alice.relay.getBundle(alice.sid()));
  ASSERT_TRUE(again);
  EXPECT_NE(readBundle(*again).ekPub, second);
  EXPECT_EQ(readBundle(*again).ekPub, alice.account->device()->ek_pub);
}

TEST_F(MessagingE2E, ATakeoverAgainstAnotherDeviceKeyAnswersFalseAndKeepsTheImportedKeys) {
  auto& alice = onlineClient("alice");
  settle();
  const QByteArray published = alice.account->device()->dk_pub;
  // The import brought device keys the relay has never seen.
  alice.account->setDevice(newDeviceKeys({.ik_seed = copySecret(alice.account->keys.ik_seed),
                                          .sid = alice.sid(),
                                          .created = clock_.nowSeconds() - 10}));
  const QByteArray imported = alice.account->device()->dk_pub;
  ASSERT_NE(imported, published);
  // The conflict sends the client to the published bundle, where it finds a DK that is not its own
  // and gives up. False is an answer here, not a failure: nothing is thrown, and neither side's
  // keys change.
  setFaults({{"http", {bundleFault(alice, 409, 1)}}});

  EXPECT_FALSE(await(alice.engine.registration.takeOverImported(alice.account)));
  EXPECT_EQ(alice.account->device()->dk_pub, imported);
  const auto bundle = await(alice.relay.getBundle(alice.sid()));
  ASSERT_TRUE(bundle);
  EXPECT_EQ(readBundle(*bundle).dkPub, published);
}

}  // namespace
}  // namespace velaro::app::testing
