/*
 * Starts coroutines whose task nobody keeps and checks, in virtual time, that they still run to
 * their end and that an exception becomes a log line.
 */
#include <gtest/gtest.h>

#include "runtime/detached.h"
#include "runtime/errors.h"
#include "runtime/virtual_clock.h"
#include "support/log_capture.h"

namespace velaro::app {
namespace VELARO_FILE_SCOPE {

QCoro::Task<void> failAfter(Clock& clock, qint64 delayMs) {
  co_await clock.sleep(delayMs);
  throw StateError(QStringLiteral("这个群已不能发消息"));
}

QCoro::Task<void> countAfter(Clock& clock, int& count) {
  co_await clock.sleep(10);
  ++count;
}

TEST(StartDetached, RunsToItsEndWithoutAnOwner) {
  VirtualClock clock;
  int count = 0;
  startDetached(countAfter(clock, count), QStringLiteral("count"));
  // The coroutine is suspended in its 10 ms sleep, so nothing is counted yet.
  EXPECT_EQ(count, 0);
  clock.advance(10);
  EXPECT_EQ(count, 1);
}

TEST(StartDetached, LogsAFailureWithWhatFailed) {
  VirtualClock clock;
  testing::LogCapture capture;
  startDetached(failAfter(clock, 5), QStringLiteral("keybook refill"));
  clock.advance(5);
  // The line joins the label given at the start with the exception's type and message.
  EXPECT_EQ(capture.lines(),
            QStringList{QStringLiteral("[relay] keybook refill failed: StateError: 这个群已不能发消息")});
}

}  // namespace
}  // namespace velaro::app
