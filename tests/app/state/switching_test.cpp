/*
 * Checks how the state changes the current identity and account, and what it does on pause, on
 * return and without a network. Resuming an account shows up as requests to the relay, which the
 * fixture collects in http_ and the tests count by SID. Accounts need device keys to be resumed at
 * all, hence onlineAccount() beside the plain addAccount(). The other outcomes are read from the
 * messenger, the microphone counter and the accounts' maintenance times.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>

#include "app_state_fixture.h"
#include "runtime/detached.h"
#include "runtime/errors.h"
#include "services/messaging/messenger.h"

namespace velaro::app::testing {
namespace VELARO_FILE_SCOPE {

class SwitchingTest : public AppStateTest {
 protected:
  // An open sub-account whose SID has (dummy) device keys, so that a resume asks the relay.
  static AccountPtr onlineAccount(models::MasterAccount& identity, const QString& uid) {
    AccountPtr account = addAccount(identity, uid);
    giveDummyDeviceKeys(*account);
    return account;
  }
  // The relay requests made about the SID so far.
  int requestsFor(const QString& sid) const {
    // Matches the SID anywhere in the path, so the SID of one account must not be part of
    // another's.
    int count = 0;
    for (const auto& pending : http_.requests) count += pending->request.path.contains(sid) ? 1 : 0;
    return count;
  }
};

// The second identity has one account for each case: u2 is resumed, u3 is skipped by the caller,
// u4 is closed and u5 has no device keys.
TEST_F(SwitchingTest, SwitchingMovesTheOnlineRoleAndResumesOnlyTheAccountsNotSkipped) {
  const MasterPtr first = addIdentity("m1");
  const MasterPtr second = addIdentity("m2");
  onlineAccount(*first, "u1");
  const AccountPtr resumed = onlineAccount(*second, "u2");
  const AccountPtr skipped = onlineAccount(*second, "u3");
  const AccountPtr closed = onlineAccount(*second, "u4");
  closed->closed = true;
  addAccount(*second, "u5");  // no device keys

  state().switchMaster(first);
  state().switchMaster(second, {skipped});
  EXPECT_EQ(state().master(), second);
  EXPECT_TRUE(state().messenger()->isOffline("m1"));
  EXPECT_GT(requestsFor(resumed->sid()), 0);
  EXPECT_EQ(requestsFor(skipped->sid()), 0);
  EXPECT_EQ(requestsFor(closed->sid()), 0);
  // Switching the identity opens none of its accounts, even though one of them was resumed.
  EXPECT_FALSE(state().current());

  // To the current one: nothing happens.
  const auto before = http_.requests.size();
  state().switchMaster(second);
  EXPECT_EQ(http_.requests.size(), before);
  EXPECT_FALSE(state().messenger()->isOffline("m2"));

  // To none: the current one goes off line and nothing resumes.
  state().switchMaster(nullptr);
  EXPECT_FALSE(state().master());
  EXPECT_TRUE(state().messenger()->isOffline("m2"));
  EXPECT_EQ(http_.requests.size(), before);
}

TEST_F(SwitchingTest, OpenIfNoneMakesTheAccountCurrentOnlyWhenNoneOfItsIdentityIs) {
  const MasterPtr first = addIdentity("m1");
  const AccountPtr a1 = addAccount(*first, "a1");
  const AccountPtr a2 = addAccount(*first, "a2");
  const MasterPtr second = addIdentity("m2");
  const AccountPtr b1 = addAccount(*second, "b1");
  // Taken after the setup, so the identities and accounts added above are not counted. The
  // reference follows the count as it grows.
  const int& notified = countNotifications();

  state().openIfNone(first, a1);
  EXPECT_EQ(state().master(), first);
  EXPECT_EQ(state().current(), a1);
  // The identity already has a1 open, so a2 does not replace it. The next call names an account of
  // another identity, none of whose accounts is open, and therefore moves both the identity and
  // the account.
  state().openIfNone(first, a2);
  EXPECT_EQ(state().current(), a1);
  state().openIfNone(second, b1);
  EXPECT_EQ(state().master(), second);
  EXPECT_EQ(state().current(), b1);
  EXPECT_EQ(notified, 3);
}

// The request is made while paused, so it is held and passed on by the first return. The second
// return must not ask again, which shows that the held request was used up.
TEST_F(SwitchingTest, AMicrophoneRequestInTheBackgroundWaitsForTheReturn) {
  await(state().onPause());
  state().askMic();
  settle();
  EXPECT_EQ(micAsks_, 0);
  await(state().onResume());
  settle();
  EXPECT_EQ(micAsks_, 1);
  EXPECT_FALSE(state().micAskPending());
  await(state().onResume());
  EXPECT_EQ(micAsks_, 1);
}

TEST_F(SwitchingTest, WithoutANetworkCommandsThatNeedOneAreRefused) {
  await(state().requireNetwork());
  online_ = false;
  try {
    await(state().requireNetwork());
    ADD_FAILURE() << "no refusal";
  } catch (const NoNetworkException& refusal) {
    EXPECT_EQ(refusal.message(), "请先连接网络");
  }
}

TEST_F(SwitchingTest, TheReturnMaintainsOnlyAccountsNotMaintainedFor600s) {
  const MasterPtr identity = addIdentity("m1");
  const AccountPtr recent = onlineAccount(*identity, "u-recent");
  const AccountPtr due = onlineAccount(*identity, "u-due");
  const qint64 now = clock_.nowSeconds();
  // The two accounts lie on either side of the limit: 599 s is still recent, exactly 600 s is due.
  recent->lastMaintain = now - 599;
  due->lastMaintain = now - 600;
  state().setMaster(identity);
  // The relay never answers, so the return stays in the maintenance it started.
  startDetached(state().onResume(), QStringLiteral("resume"));
  while (due->lastMaintain != now && recent->lastMaintain != now) QCoreApplication::processEvents();
  // The time is noted when maintenance starts, not when it ends, since no answer ever comes. The
  // loop above also stops if the recent account is stamped, so a wrong choice fails here instead
  // of waiting forever.
  EXPECT_EQ(due->lastMaintain, now);
  EXPECT_EQ(recent->lastMaintain, now - 599);
}

}  // namespace
}  // namespace velaro::app::testing
