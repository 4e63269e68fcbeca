/*
 * Runs the upkeep of alice's account and checks what it leaves in her account, at her friends and
 * on the relay. The fixture prepares friends whose last read is fresh; a test then ages a recorded
 * time or arms a relay fault, runs a pass and compares. A pass that has to wait for a slot is
 * started without being awaited, and the test moves the virtual clock to carry it on. Age and
 * expiry limits are probed with values one second apart, so that both sides of each limit are
 * pinned.
 */
#include <gtest/gtest.h>

#include <optional>

#include "messaging_fixture.h"
#include "services/messaging/bundle_json.h"
#include "services/messaging/key_copies.h"
#include "support/qt_await.h"

// Maintenance against the real relay. The relay checks signed times against
// its own clock, so ages are made by moving the recorded times back rather
// than the clock forward.
namespace velaro::app::testing {
namespace VELARO_FILE_SCOPE {

using velaro::testing::await;

constexpr std::int64_t day = 86'400;
// Sixteen days in seconds: 16 * 86,400 = 1,382,400. It must match the lead time that maintenance
// uses, because rotates() derives the expected outcome from it.
constexpr std::int64_t rotateAhead = 1'382'400;

// The contacts in friends are the same objects alice's account holds, so a time written through
// them is what her next pass sees.
class MaintenanceE2E : public MessagingE2E {
 protected:
  // Alice with the given number of friends, none of them due for a refresh.
  DirectClient& aliceWithFriends(int count) {
    // clients_ holds unique_ptrs, so this reference stays valid while the loop adds more clients
    // to the vector.
    auto& alice = onlineClient("alice");
    for (int i = 0; i < count; ++i) {
      auto& other = onlineClient(QStringLiteral("friend%1").arg(i));
      befriend(alice, other);
      friends.push_back(alice.friendOf(other.sid()));
    }
    settle();
    // Stamped after settle, once the timers it runs are through, so that no friend is due until a
    // test ages it.
    for (const auto& contact : friends) contact->lastRefresh = clock_.nowSeconds();
    return alice;
  }

  // Alice once the maintenance that follows her registration is done.
  DirectClient& maintainedAlice() {
    auto& alice = onlineClient("alice");
    // Registration starts a pass of its own. Without this wait that pass could finish late and
    // overwrite the lastMaintain a test has just set. EXPECT is used because ASSERT cannot appear
    // in a function that returns a value.
    EXPECT_TRUE(waitFor([&] { return alice.account->lastMaintain != 0; }));
    settle();
    return alice;
  }

  // Exactly a day back, the smallest age at which a pass reads the friend again; one second less
  // and it would be skipped.
  void makeDue(const FriendPtr& contact) { contact->lastRefresh = clock_.nowSeconds() - day; }

  // In the order they were befriended, which is also the order in which a pass reads them.
  std::vector<FriendPtr> friends;
};

// With a start at second T the three friends are read at T, T + 1 and T + 2. A changed lastRefresh
// is the sign that a read took place.
TEST_F(MaintenanceE2E, BundlesAreReadOnePerSecondInFriendOrder) {
  auto& alice = aliceWithFriends(3);
  const std::int64_t old = clock_.nowSeconds() - day;
  for (const auto& contact : friends) makeDue(contact);

  // Not awaited yet: the pass waits on the virtual clock between two friends, and that clock moves
  // only in the loop below.
  auto pass = alice.engine.maintenance.refreshFriends(alice.account);
  for (std::size_t i = 0; i < friends.size(); ++i) {
    ASSERT_TRUE(waitFor([&] { return friends[i]->lastRefresh != old; })) << "friend " << i;
    EXPECT_EQ(friends[i]->lastRefresh, clock_.nowSeconds());
    // The last friend has no successor whose slot could be checked, and friends[i + 1] would be
    // past the end.
    if (i + 1 == friends.size()) break;
    // Not a moment before its slot.
    clock_.advance(999);
    // After 999 ms the next friend must still carry its old time; the one millisecond that follows
    // completes the second and opens its slot.
    EXPECT_EQ(friends[i + 1]->lastRefresh, old) << "friend " << i + 1;
    clock_.advance(1);
  }
  await(std::move(pass));
  for (const auto& contact : friends) EXPECT_FALSE(contact->relayMissing);
}

// The age is the number of seconds since the last read, and read tells whether a pass should fetch
// the bundle at that age.
struct GapCase {
  const char* name;
  std::int64_t age;
  bool read;
};

class RefreshGapE2E : public MaintenanceE2E, public ::testing::WithParamInterface<GapCase> {};

// The first read of a pass needs no slot, so it can be awaited without moving the clock. At 86,399
// seconds lastRefresh stays as it was, at 86,400 it becomes the current time.
TEST_P(RefreshGapE2E, AFriendIsReadOnceItsLastReadIsADayOld) {
  auto& alice = aliceWithFriends(1);
  const std::int64_t last = clock_.nowSeconds() - GetParam().age;
  friends[0]->lastRefresh = last;
  await(alice.engine.maintenance.refreshFriends(alice.account));
  EXPECT_EQ(friends[0]->lastRefresh, GetParam().read ? clock_.nowSeconds() : last);
}

INSTANTIATE_TEST_SUITE_P(Ages, RefreshGapE2E,
                         ::testing::Values(GapCase{"JustUnderADay", day - 1, false},
                                           GapCase{"ADay", day, true}),
                         [](const auto& test) { return std::string(test.param.name); });

// An empty retryAfter leaves the field out of the relay's answer, and the client then falls back
// to a pause of its own. The pause is in seconds.
struct PauseCase {
  const char* name;
  std::optional<std::string> retryAfter;
  std::int64_t pause;
};

class RefreshPauseE2E : public MaintenanceE2E, public ::testing::WithParamInterface<PauseCase> {};

TEST_P(RefreshPauseE2E, ARateLimitedReadPausesEveryRefreshThenTheCutPassGoesOn) {
  auto& alice = aliceWithFriends(2);
  const std::int64_t old = clock_.nowSeconds() - day;
  for (const auto& contact : friends) makeDue(contact);
  // Armed for one request only, so the read after the pause gets the real bundle.
  nlohmann::json limited = bundleRefusal("GET", friends[0]->sid, 429, "rate_limited");
  if (GetParam().retryAfter) limited["retry_after"] = *GetParam().retryAfter;
  setFaults({{"http", {limited}}});

  // The pass returns as soon as it is refused; the friends left over are read later by a timer,
  // not by this task. A refused read leaves lastRefresh alone, so the friend remains due.
  await(alice.engine.maintenance.refreshFriends(alice.account));
  EXPECT_EQ(friends[0]->lastRefresh, old);
  EXPECT_EQ(friends[1]->lastRefresh, old);
  // A pass that starts during the pause reads nothing either.
  await(alice.engine.maintenance.refreshFriends(alice.account));
  EXPECT_EQ(friends[1]->lastRefresh, old);

  // One millisecond short of the pause: for 120 seconds that is 119,999 ms, and the next step
  // makes it 120,000.
  clock_.advance(GetParam().pause * 1000 - 1);
  EXPECT_EQ(friends[0]->lastRefresh, old);
  clock_.advance(1);
  ASSERT_TRUE(waitFor([&] { return friends[0]->lastRefresh != old; }));
  // The resumed pass keeps to one read per second, so the second friend follows a full second
  // after the first.
  clock_.advance(1000);
  ASSERT_TRUE(waitFor([&] { return friends[1]->lastRefresh != old; }));
  EXPECT_EQ(friends[1]->lastRefresh, friends[0]->lastRefresh + 1);
}

INSTANTIATE_TEST_SUITE_P(RetryAfter, RefreshPauseE2E,
                         ::testing::Values(PauseCase{"AsTheRelayAsks", "120", 120},
                                           PauseCase{"WithoutRetryAfter", std::nullopt, 60}),
                         [](const auto& test) { return std::string(test.param.name); });

// Two passes overlap here. The pause has to hold back a pass that was already under way when it
// began, not just those started later.
TEST_F(MaintenanceE2E, APassWaitingForItsSlotWhenThePauseBeginsReadsNothing) {
  auto& alice = aliceWithFriends(1);
  const std::int64_t old = clock_.nowSeconds() - day;
  makeDue(friends[0]);
  nlohmann::json limited = bundleRefusal("GET", friends[0]->sid, 429, "rate_limited");
  limited["retry_after"] = "120";
  setFaults({{"http", {limited}}});

  bool waitingDone = false;
  // This pass takes the free slot at once and meets the refusal, while the one started next has to
  // wait a second for its own slot.
  auto first = alice.engine.maintenance.refreshFriends(alice.account);
  auto waiting = [&]() -> QCoro::Task<void> {
    co_await alice.engine.maintenance.refreshFriends(alice.account);
    waitingDone = true;
  }();
  await(std::move(first));
  EXPECT_FALSE(waitingDone);
  // The second pass reaches its slot inside the pause and ends without reading, which is why the
  // friend still has its old time below.
  clock_.advance(1'000);
  ASSERT_TRUE(waitFor([&] { return waitingDone; }));
  EXPECT_EQ(friends[0]->lastRefresh, old);

  // Together with the second already passed this makes 120 seconds, the pause the relay asked for.
  clock_.advance(119'000);
  ASSERT_TRUE(waitFor([&] { return friends[0]->lastRefresh != old; }));
  await(std::move(waiting));
}

// The age is the number of seconds since the last maintenance, tried against the default gap of
// maintainAll.
struct ResumeCase {
  const char* name;
  std::int64_t age;
  bool maintained;
};

class ResumeGapE2E : public MaintenanceE2E, public ::testing::WithParamInterface<ResumeCase> {};

TEST_P(ResumeGapE2E, OnResumeAnAccountIsMaintainedOnlyAfterTenMinutes) {
  auto& alice = maintainedAlice();
  const std::int64_t last = clock_.nowSeconds() - GetParam().age;
  alice.account->lastMaintain = last;
  await(alice.engine.maintenance.maintainAll());
  EXPECT_EQ(alice.account->lastMaintain, GetParam().maintained ? clock_.nowSeconds() : last);

  // The daily timer asks for no gap at all.
  alice.account->lastMaintain = clock_.nowSeconds();
  // Moves the time on, since a pass within the same second would write the value that is already
  // there and prove nothing.
  clock_.advance(1000);
  await(alice.engine.maintenance.maintainAll(0));
  EXPECT_EQ(alice.account->lastMaintain, clock_.nowSeconds());
}

TEST_F(MaintenanceE2E, OffLineIdentitiesAndClosedAccountsAreLeftAlone) {
  auto& alice = maintainedAlice();
  // Far beyond the ten-minute gap, and the calls below ask for no gap anyway, so only the flag
  // under test can hold the pass back.
  const std::int64_t last = clock_.nowSeconds() - 1'000;

  alice.account->lastMaintain = last;
  alice.identityOffline = true;
  await(alice.engine.maintenance.maintainAll(0));
  EXPECT_EQ(alice.account->lastMaintain, last);

  // Cleared first, so that the closed flag alone is what stops the second pass.
  alice.identityOffline = false;
  alice.account->closed = true;
  await(alice.engine.maintenance.maintainAll(0));
  EXPECT_EQ(alice.account->lastMaintain, last);
}

INSTANTIATE_TEST_SUITE_P(Ages, ResumeGapE2E,
                         ::testing::Values(ResumeCase{"JustUnderTenMinutes", 599, false},
                                           ResumeCase{"TenMinutes", 600, true}),
                         [](const auto& test) { return std::string(test.param.name); });

// The parameter is the number of seconds a key has left when maintenance runs.
class RotationE2E : public MaintenanceE2E, public ::testing::WithParamInterface<std::int64_t> {
 protected:
  // Strictly less: a key with 1,382,400 seconds left stays, one with 1,382,399 is replaced.
  bool rotates() const { return GetParam() < rotateAhead; }
};

TEST_P(RotationE2E, TheEkRotatesSixteenDaysBeforeItEnds) {
  auto& alice = onlineClient("alice");
  settle();
  // The keys are copied, changed and put back as a whole. The public EK is noted first because
  // setDevice takes the copy over.
  auto keys = messaging::copyDeviceKeys(*alice.account->device());
  const QByteArray before = keys.ek_pub;
  keys.ek_expires = clock_.nowSeconds() + GetParam();
  alice.account->setDevice(std::move(keys));

  await(alice.engine.maintenance.maintain(alice.account));
  EXPECT_EQ(alice.account->device()->ek_pub != before, rotates());
  const auto published = await(alice.relay.getBundle(alice.sid()));
  ASSERT_TRUE(published);
  // Holds in both cases: an EK that stayed is still the published one, and a rotated one must have
  // reached the relay by the time the pass ends.
  EXPECT_EQ(messaging::readBundle(*published).ekPub, alice.account->device()->ek_pub);
}

TEST_P(RotationE2E, TheOwnFkRotatesSixteenDaysBeforeItEndsAndTheFriendLearnsIt) {
  auto& alice = aliceWithFriends(1);
  // The only friend is also the client created last, hence the end of the list.
  auto& bob = *clients_.back();
  auto bobAtAlice = friends[0];
  const QByteArray before = bobAtAlice->myFk->pub;
  bobAtAlice->myFk->expires = clock_.nowSeconds() + GetParam();

  await(alice.engine.maintenance.maintain(alice.account));
  EXPECT_EQ(bobAtAlice->myFk->pub != before, rotates());
  // The replaced key is kept as the previous one; without a rotation there is none.
  EXPECT_EQ(bobAtAlice->myFkPrev.has_value(), rotates());
  if (rotates()) {
    // The new key reaches bob in a message after the pass, so his side has to be waited for.
    ASSERT_TRUE(waitFor([&] { return bob.friendOf(alice.sid())->peerFkPub == bobAtAlice->myFk->pub; }));
  }
}

// Both rotation tests run with both values, which makes four runs.
INSTANTIATE_TEST_SUITE_P(TimeLeft, RotationE2E, ::testing::Values(rotateAhead, rotateAhead - 1));

struct PendingCase {
  const char* name;
  std::int64_t fkLeft;
  bool kept;
};

class PendingExpiryE2E : public MaintenanceE2E, public ::testing::WithParamInterface<PendingCase> {};

TEST_P(PendingExpiryE2E, AnUnansweredRequestIsDroppedWhenItsFkEnds) {
  auto& alice = onlineClient("alice");
  auto& carol = onlineClient("carol");
  // Carol does not answer, so the request stays pending and its FK can be aged below.
  await(alice.engine.requests.sendFriendRequest(alice.account, {.h = carol.sid()}, QStringLiteral("hi"),
                                                carol.username, false));
  ASSERT_TRUE(alice.account->pending.find(carol.sid()));
  settle();
  // An end equal to the current time counts as over: 0 seconds left drops the request, 1 keeps it.
  alice.account->pending.find(carol.sid())->myFk.expires = clock_.nowSeconds() + GetParam().fkLeft;

  await(alice.engine.maintenance.maintain(alice.account));
  EXPECT_EQ(alice.account->pending.find(carol.sid()) != nullptr, GetParam().kept);
}

INSTANTIATE_TEST_SUITE_P(FkLeft, PendingExpiryE2E,
                         ::testing::Values(PendingCase{"FkEndsInASecond", 1, true},
                                           PendingCase{"FkEndsNow", 0, false}),
                         [](const auto& test) { return std::string(test.param.name); });

TEST_F(MaintenanceE2E, AMissingBundleIsFlaggedAndTheFriendStaysConnected) {
  auto& alice = aliceWithFriends(1);
  auto contact = friends[0];
  setFaults({{"http", {bundleRefusal("GET", contact->sid, 404, "not_found")}}});
  // Called directly for one contact, this reads the bundle even though the friend's last read is
  // fresh.
  await(alice.engine.maintenance.refreshFriend(alice.account, contact));
  EXPECT_TRUE(contact->relayMissing);
  EXPECT_TRUE(contact->connected);
  EXPECT_EQ(contact->lastRefresh, clock_.nowSeconds());

  // The fault covered one request, so this read finds the bundle and takes the flag back.
  await(alice.engine.maintenance.refreshFriend(alice.account, contact));
  EXPECT_FALSE(contact->relayMissing);
}

TEST_F(MaintenanceE2E, AFriendOnANewDeviceGetsOneRenewalSealedToItsNewBundle) {
  auto& alice = aliceWithFriends(1);
  auto& bob = *clients_.back();
  auto contact = friends[0];
  const QByteArray oldDk = contact->peerDkPub.value_or(QByteArray());
  // Bob moves: new device keys on the relay.
  await(bob.disconnect());
  // Without device keys bob counts as unregistered, so bringing him online makes and publishes new
  // ones.
  bob.account->setDevice(std::nullopt);
  clock_.advance(1'000);
  bringOnline(bob);
  const QByteArray newDk = bob.account->device()->dk_pub;
  ASSERT_NE(newDk, oldDk);

  await(alice.engine.maintenance.refreshFriend(alice.account, contact));
  const auto* renewal = alice.account->pending.find(bob.sid());
  ASSERT_TRUE(renewal);
  EXPECT_TRUE(renewal->renew);
  EXPECT_EQ(renewal->peerDkPub, newDk);
  // The old books belong to keys bob no longer has, so they go as soon as the new device is
  // noticed.
  EXPECT_TRUE(contact->peerBooks.isEmpty());
  // Kept to tell the first renewal from a second one, which would carry another id.
  const QString sent = renewal->reqId;
  // The new device could open it.
  ASSERT_TRUE(waitFor([&] { return !bob.account->recoveries.isEmpty(); }));
  EXPECT_EQ(bob.account->recoveries.first().sid, alice.sid());

  // While it is on its way a second read sends nothing.
  await(alice.engine.maintenance.refreshFriend(alice.account, contact));
  ASSERT_TRUE(alice.account->pending.find(bob.sid()));
  EXPECT_EQ(alice.account->pending.find(bob.sid())->reqId, sent);
}

TEST_F(MaintenanceE2E, ANewDeviceKeyOlderThanTheKnownOneIsIgnored) {
  auto& alice = aliceWithFriends(1);
  auto& bob = *clients_.back();
  auto contact = friends[0];
  await(bob.disconnect());
  bob.account->setDevice(std::nullopt);
  clock_.advance(1'000);
  bringOnline(bob);
  const auto bundle = await(alice.relay.getBundle(bob.sid()));
  ASSERT_TRUE(bundle);
  // One second newer than what the relay shows, so the published key looks like an outdated one.
  // No renewal may follow, and the books must survive.
  contact->peerDkCreated = messaging::readBundle(*bundle).dkCreated + 1;

  await(alice.engine.maintenance.refreshFriend(alice.account, contact));
  EXPECT_FALSE(alice.account->pending.find(bob.sid()));
  EXPECT_FALSE(contact->peerBooks.isEmpty());
}

TEST_F(MaintenanceE2E, AFriendWhoseFkEndedIsDisconnectedBeforeAnyRotation) {
  auto& alice = aliceWithFriends(1);
  auto contact = friends[0];
  const QByteArray ownFk = contact->myFk->pub;
  contact->myFk->expires = clock_.nowSeconds() + 60;  // due for rotation
  // An end at the current second already counts as passed. The contact is disconnected first, so
  // the own FK stays although its 60 seconds left would call for a rotation.
  contact->peerFkExpires = clock_.nowSeconds();

  await(alice.engine.maintenance.maintain(alice.account));
  EXPECT_FALSE(contact->connected);
  EXPECT_EQ(contact->myFk->pub, ownFk);
  EXPECT_FALSE(contact->myFkPrev);
}

// Sets up one piece of work for each of three steps: an EK due for rotation, a pending request
// that has expired and a contact copy ready to be finished. The first is refused and the other two
// must still be done.
TEST_F(MaintenanceE2E, AFailedEkRotationLeavesTheRestOfThePassToRun) {
  auto& alice = maintainedAlice();
  auto keys = messaging::copyDeviceKeys(*alice.account->device());
  const QByteArray ek = keys.ek_pub;
  keys.ek_expires = clock_.nowSeconds() + 60;
  alice.account->setDevice(std::move(keys));
  const QString gone = QStringLiteral("P-gone");
  alice.account->pending.insertOrAssign(
      gone, models::PendingRequest{
                .peerSid = gone,
                .myFk = newFk({.dk_seed = messaging::copySecret(alice.account->device()->dk_seed),
                               .sid = alice.sid(),
                               .peer_sid = gone,
                               .now = clock_.nowSeconds()}),
                .sentAt = models::timeFromMilliseconds(clock_.nowMs())});
  alice.account->pending.find(gone)->myFk.expires = clock_.nowSeconds();
  // An interrupted contact copy whose list is complete.
  models::ContactCopyJob job;
  job.from = QStringLiteral("A-old");
  job.parts = 1;
  // Part 0 is the only one of a single part, so nothing more has to arrive before the copy can be
  // reported.
  job.got.insert(0);
  alice.account->copyIn = job;
  // A plain refusal: the relay surely kept the old EK.
  setFaults({{"http", {bundleRefusal("PUT", alice.sid(), 400, "bad_request")}}});

  await(alice.engine.maintenance.maintain(alice.account));
  EXPECT_EQ(alice.account->device()->ek_pub, ek);
  EXPECT_FALSE(alice.account->pending.find(gone));
  EXPECT_EQ(alice.state.contactCopies, 1);
  EXPECT_EQ(alice.account->lastMaintain, clock_.nowSeconds());
}

}  // namespace
}  // namespace velaro::app::testing
