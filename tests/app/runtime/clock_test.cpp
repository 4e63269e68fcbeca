/*
 * Drives a hand-advanced clock through one-shot, repeating, cancelled, nested and overdue timers
 * and through coroutine sleeps, then runs a short pass over the clock that fires from the Qt event
 * loop. Callbacks append to local variables, mostly the clock's own nowMs(), so a test can check
 * the order of firing and the time each callback saw. Timer handles are kept in locals because
 * dropping a handle cancels its timer.
 */
#include <gtest/gtest.h>

#include <QEventLoop>
#include <QStringList>
#include <vector>

#include "runtime/clock.h"
#include "runtime/virtual_clock.h"
#include "support/qt_await.h"

namespace velaro::app {
namespace VELARO_FILE_SCOPE {

TEST(VirtualClock, FiresTimersInDueOrderAtTheirDueTime) {
  VirtualClock clock(1000);
  std::vector<std::pair<QString, qint64>> fired;
  // The inner lambda copies name, since the parameter is gone by the time the timer runs; fired
  // and clock are taken by reference.
  auto note = [&](QString name) { return [&, name] { fired.emplace_back(name, clock.nowMs()); }; };
  Timer late = clock.startTimer(300, note("late"));
  Timer early = clock.startTimer(100, note("early"));
  Timer tieFirst = clock.startTimer(200, note("tie-first"));
  Timer tieSecond = clock.startTimer(200, note("tie-second"));
  // The window ends at 1300 inclusive: the timer due exactly then fires, while this one, due at
  // 1301, is left as the single pending timer.
  Timer beyond = clock.startTimer(301, note("beyond"));

  clock.advance(300);

  const std::vector<std::pair<QString, qint64>> expected{
      {"early", 1100}, {"tie-first", 1200}, {"tie-second", 1200}, {"late", 1300}};
  EXPECT_EQ(fired, expected);
  EXPECT_EQ(clock.nowMs(), 1300);
  EXPECT_FALSE(late.isActive());
  EXPECT_TRUE(beyond.isActive());
  EXPECT_EQ(clock.pendingTimers(), 1);
}

TEST(VirtualClock, CancelledAndDroppedTimersNeverFire) {
  VirtualClock clock;
  int fired = 0;
  Timer cancelled = clock.startTimer(10, [&] { ++fired; });
  cancelled.cancel();
  { Timer dropped = clock.startTimer(10, [&] { ++fired; }); }
  Timer replaced = clock.startTimer(10, [&] { ++fired; });
  // Assigning over the handle drops the timer it held. Adding 10 instead of 1 shows which callback
  // ran: a total of 10 means the replacement alone.
  replaced = clock.startTimer(50, [&] { fired += 10; });

  clock.advance(100);

  EXPECT_EQ(fired, 10);
  EXPECT_EQ(clock.pendingTimers(), 0);
}

TEST(VirtualClock, RepeatingTimerFiresEveryIntervalUntilStopped) {
  VirtualClock clock(0);
  std::vector<qint64> ticks;
  // Declared before it is started so that the callback can capture the handle and cancel through
  // it.
  Timer ping;
  ping = clock.startRepeating(30'000, [&] {
    ticks.push_back(clock.nowMs());
    if (ticks.size() == 3) ping.cancel();  // stopping from inside its own callback
  });

  // A day holds 2880 intervals of 30 s, so a cancel that failed to stop the repetition would leave
  // far more than three ticks.
  clock.advance(24LL * 3600 * 1000);

  EXPECT_EQ(ticks, (std::vector<qint64>{30'000, 60'000, 90'000}));
  EXPECT_FALSE(ping.isActive());
}

TEST(VirtualClock, TimersStartedByACallbackFireWithinTheSameWindow) {
  VirtualClock clock(0);
  std::vector<qint64> fired;
  // Lives outside the callback: a handle local to it would be dropped on return and take the
  // nested timer with it.
  Timer second;
  Timer first = clock.startTimer(100, [&] {
    fired.push_back(clock.nowMs());
    second = clock.startTimer(100, [&] { fired.push_back(clock.nowMs()); });
  });

  clock.advance(250);

  EXPECT_EQ(fired, (std::vector<qint64>{100, 200}));
  EXPECT_EQ(clock.nowMs(), 250);
}

TEST(VirtualClock, SetNowJumpsWithoutFiring) {
  VirtualClock clock(0);
  int fired = 0;
  Timer timer = clock.startTimer(1000, [&] { ++fired; });
  clock.setNow(5000);
  EXPECT_EQ(fired, 0);
  clock.advance(0);  // the timer was due at 1000, which has passed
  EXPECT_EQ(fired, 1);
  EXPECT_EQ(clock.nowMs(), 5000);
}

TEST(VirtualClock, TimerHandleOutlivingItsClockIsHarmless) {
  Timer survivor;
  {
    VirtualClock clock;
    // The clock dies at the closing brace while the handle lives on, so neither isActive() nor
    // cancel() may reach into it afterwards.
    survivor = clock.startTimer(10, [] {});
  }
  EXPECT_FALSE(survivor.isActive());
  survivor.cancel();
}

// Notes the virtual time at which each sleep ended.
QCoro::Task<void> sleepers(Clock& clock, std::vector<qint64>& woke) {
  co_await clock.sleep(75'000);
  woke.push_back(clock.nowMs());
  co_await clock.sleep(0);
  woke.push_back(clock.nowMs());
  co_await clock.sleep(300);
  woke.push_back(clock.nowMs());
}

TEST(VirtualClock, SleepResumesTheCoroutineInVirtualTime) {
  VirtualClock clock(0);
  std::vector<qint64> woke;
  // The coroutine runs up to its first sleep during this call, so that sleep counts from 0.
  QCoro::Task<void> task = sleepers(clock, woke);
  clock.advance(74'999);
  EXPECT_TRUE(woke.empty());
  clock.advance(1);  // a zero sleep started inside the window ends inside it
  EXPECT_EQ(woke, (std::vector<qint64>{75'000, 75'000}));
  clock.advance(300);
  EXPECT_EQ(woke, (std::vector<qint64>{75'000, 75'000, 75'300}));
  testing::await(std::move(task));
}

TEST(SystemClock, FiresOnTheEventLoopAndSleeps) {
  SystemClock clock;
  QEventLoop loop;
  qint64 before = clock.nowMs();
  bool fired = false;
  Timer timer = clock.startTimer(1, [&] {
    fired = true;
    loop.quit();
  });
  // quit() only works on a running loop, so the callback has to be delivered from inside exec().
  loop.exec();
  EXPECT_TRUE(fired);
  EXPECT_FALSE(timer.isActive());
  testing::await(clock.sleep(1));
  EXPECT_GE(clock.nowMs(), before);
}

TEST(SystemClock, RepeatingNeedsAnInterval) {
  SystemClock system;
  VirtualClock virtualClock;
  // A repeat of 0 ms would fall due again at the same instant without end, so both clocks refuse
  // it.
  EXPECT_THROW((void)system.startRepeating(0, [] {}), std::invalid_argument);
  EXPECT_THROW((void)virtualClock.startRepeating(0, [] {}), std::invalid_argument);
}

}  // namespace
}  // namespace velaro::app
