/*
 * Checks that queued coroutines run strictly one after another, per queue or per key, and that
 * each caller gets the result or failure of its own job. Jobs write their start and end into a
 * shared log while a virtual clock is stepped, so an overlap would show up as a wrong order of
 * lines.
 */
#include <gtest/gtest.h>

#include <QStringList>
#include <stdexcept>

#include "runtime/serial_queue.h"
#include "runtime/virtual_clock.h"
#include "support/qt_await.h"

namespace velaro::app {
namespace VELARO_FILE_SCOPE {

// A job that takes delayMs of virtual time and notes when it starts and ends.
auto job(Clock& clock, QStringList& log, QString name, qint64 delayMs, bool fail = false) {
  // The coroutine body reads its captures through the lambda object, also after the sleep, so the
  // queue must keep the job itself alive until its task has ended.
  return [&clock, &log, name, delayMs, fail]() -> QCoro::Task<QString> {
    log << name + QStringLiteral(" start");
    co_await clock.sleep(delayMs);
    log << name + QStringLiteral(" end");
    if (fail) throw std::runtime_error("job failed");
    co_return name;
  };
}

TEST(SerialQueue, RunsJobsOneAtATimeInCallOrder) {
  VirtualClock clock;
  SerialQueue queue;
  QStringList log;
  auto a = queue.run(job(clock, log, "a", 100));
  auto b = queue.run(job(clock, log, "b", 10));
  auto c = queue.run(job(clock, log, "c", 50));
  EXPECT_FALSE(queue.isIdle());
  // The jobs need 160 ms in a row; four steps are enough even if each step finishes just one job.
  for (int i = 0; i < 4; ++i) clock.advance(100);

  EXPECT_EQ(log, (QStringList{"a start", "a end", "b start", "b end", "c start", "c end"}));
  EXPECT_EQ(testing::await(std::move(a)), "a");
  EXPECT_EQ(testing::await(std::move(c)), "c");
  EXPECT_TRUE(queue.isIdle());
}

TEST(SerialQueue, AFailingJobReachesItsCallerAndTheQueueGoesOn) {
  VirtualClock clock;
  SerialQueue queue;
  QStringList log;
  auto failing = queue.run(job(clock, log, "bad", 10, true));
  auto next = queue.run(job(clock, log, "next", 10));
  for (int i = 0; i < 3; ++i) clock.advance(10);

  EXPECT_THROW(testing::await(std::move(failing)), std::runtime_error);
  EXPECT_EQ(testing::await(std::move(next)), "next");
  EXPECT_TRUE(queue.isIdle());
}

QCoro::Task<void> quick(int& done) {
  ++done;
  co_return;
}

TEST(SerialQueue, ALongQueueOfQuickJobsDoesNotNest) {
  SerialQueue queue;
  int done = 0;
  std::vector<QCoro::Task<void>> tasks;
  // If each finished job started the next from inside its own completion, 20,000 of them would
  // pile up on the stack.
  for (int i = 0; i < 20'000; ++i) tasks.push_back(queue.run([&done] { return quick(done); }));
  // Jobs run in call order, so once the last has ended the others have too.
  testing::await(std::move(tasks.back()));
  EXPECT_EQ(done, 20'000);
  EXPECT_TRUE(queue.isIdle());
}

TEST(KeyedQueue, SerialPerKeyInterleavedAcrossKeys) {
  VirtualClock clock;
  KeyedQueue queues;
  QStringList log;
  auto a1 = queues.run("a", job(clock, log, "a1", 100));
  auto b1 = queues.run("b", job(clock, log, "b1", 10));
  auto a2 = queues.run("a", job(clock, log, "a2", 10));
  clock.advance(10);
  // At 10 ms b1 has already ended beside the running a1, while a2 still waits because it shares
  // a1's key.
  EXPECT_EQ(log, (QStringList{"a1 start", "b1 start", "b1 end"}));
  for (int i = 0; i < 3; ++i) clock.advance(100);

  EXPECT_EQ(log, (QStringList{"a1 start", "b1 start", "b1 end", "a1 end", "a2 start", "a2 end"}));
  EXPECT_EQ(testing::await(std::move(a2)), "a2");
  EXPECT_TRUE(queues.isIdle());
}

}  // namespace
}  // namespace velaro::app
