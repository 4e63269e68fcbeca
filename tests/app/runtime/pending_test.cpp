/*
 * Shares the outcome of one coroutine among several waiters. result() hands each of them the value
 * or the exception, while settled() only waits for the end; the work sleeps on a virtual clock, so
 * a test decides when it finishes.
 */
#include "runtime/pending.h"

#include <gtest/gtest.h>

#include <stdexcept>

#include "runtime/virtual_clock.h"
#include "support/qt_await.h"

namespace velaro::app {
namespace VELARO_FILE_SCOPE {

using velaro::testing::await;

QCoro::Task<int> after(Clock& clock, qint64 delayMs, int value, bool fail = false) {
  co_await clock.sleep(delayMs);
  if (fail) throw std::runtime_error("work failed");
  co_return value;
}

TEST(Pending, EveryWaiterGetsTheOneResult) {
  VirtualClock clock;
  const Pending<int> pending = Pending<int>::of(after(clock, 100, 7));
  // Both waits begin before the work ends, so one completion has to serve the two of them.
  auto first = pending.result();
  auto second = pending.result();
  EXPECT_FALSE(pending.isDone());
  clock.advance(100);
  EXPECT_EQ(await(std::move(first)), 7);
  EXPECT_EQ(await(std::move(second)), 7);
  // Waiting once it is done still works.
  EXPECT_EQ(await(pending.result()), 7);
}

TEST(Pending, AFailureReachesResultButNotSettled) {
  VirtualClock clock;
  const Pending<int> pending = Pending<int>::of(after(clock, 10, 0, true));
  clock.advance(10);
  await(pending.settled());
  EXPECT_TRUE(pending.failed());
  // The failure is kept: result() throws it even when asked after the end.
  EXPECT_THROW(await(pending.result()), std::runtime_error);
}

TEST(Pending, ACompletedOneIsDone) {
  const Pending<> done = Pending<>::completed();
  EXPECT_TRUE(done.isDone());
  await(done.settled());
  await(done.result());
}

}  // namespace
}  // namespace velaro::app
