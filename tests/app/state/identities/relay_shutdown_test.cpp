#include <gtest/gtest.h>

#include <functional>
#include <ostream>

#include "identity_fixture.h"
#include "support/qt_await.h"
#include "support/spin_until.h"

// The end of the process while work waits on a relay that does not answer:
// the shutdown fails the requests under way, so the work ends while the state
// still lives, and nothing more goes to the relay. Virtual time stands still,
// so no time limit ends the work instead.
namespace velaro::app::testing {
namespace VELARO_FILE_SCOPE {

using velaro::testing::TaskOutcome;

template <class T>
QCoro::Task<void> discard(QCoro::Task<T> task) {
  co_await std::move(task);
}

class RelayShutdownTest;

struct Waiting {
  const char* what;
  std::function<QCoro::Task<void>(RelayShutdownTest&)> start;
  // What the failed work left, checked once it ended.
  std::function<void(const RelayShutdownTest&)> left;
};

void PrintTo(const Waiting& waiting, std::ostream* out) { *out << waiting.what; }

class RelayShutdownTest : public IdentityStateTest, public ::testing::WithParamInterface<Waiting> {
 public:
  RelayShutdownTest() : identity(addIdentity("m1")), account(addAccount(*identity, "u1")) {
    giveDeviceKeys(*account);
  }

  using IdentityStateTest::introducedRequest;
  using IdentityStateTest::state;

  MasterPtr identity;
  AccountPtr account;
};

TEST_P(RelayShutdownTest, WorkWaitingOnTheRelayEndsWithAFailureBeforeTheStateGoes) {
  TaskOutcome<void> work(GetParam().start(*this));
  velaro::testing::spinUntil([&] { return !http_.unanswered().empty(); });
  const auto open = http_.unanswered();
  const std::size_t started = http_.startedCount();

  TaskOutcome<void> shutdown(state().shutdown());
  velaro::testing::spinUntil([&] { return shutdown.done(); });
  shutdown.take();
  if (!work.done()) {
    ADD_FAILURE() << "the work still waits as the state goes";
    // Ended here all the same, before its outcome goes with the test.
    velaro::testing::spinUntil([&] {
      http_.hangUp();
      return work.done();
    });
    return;
  }
  EXPECT_ANY_THROW(work.take());
  for (const auto& pending : open) EXPECT_TRUE(pending->aborted) << pending->request.path.toStdString();
  EXPECT_EQ(http_.startedCount(), started) << "a request went to the relay after the shutdown began";
  GetParam().left(*this);
}

INSTANTIATE_TEST_SUITE_P(
    Work, RelayShutdownTest,
    ::testing::Values(
        Waiting{"registering an account",
                [](RelayShutdownTest& test) {
                  return discard(test.state().addSubAccount(test.identity, {}, QStringLiteral("bob"), {}));
                },
                [](const RelayShutdownTest& test) {
                  EXPECT_EQ(test.identity->subs, QList<AccountPtr>{test.account}) << "the account is not added";
                }},
        Waiting{"accepting a friend request",
                [](RelayShutdownTest& test) {
                  const models::FriendRequest request = RelayShutdownTest::introducedRequest("S-peer", "r1");
                  test.account->requests = {request};
                  return discard(test.state().acceptRequest(test.account, request));
                },
                [](const RelayShutdownTest& test) {
                  ASSERT_EQ(test.account->requests.size(), 1) << "the request is kept for another try";
                  EXPECT_EQ(test.account->requests.front().sid, "S-peer");
                  EXPECT_TRUE(test.account->friends.isEmpty());
                }}),
    [](const ::testing::TestParamInfo<Waiting>& param) {
      std::string name = param.param.what;
      std::ranges::replace(name, ' ', '_');
      return name;
    });

}  // namespace VELARO_FILE_SCOPE
}  // namespace velaro::app::testing
