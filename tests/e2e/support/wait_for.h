#pragma once

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QTimer>
#include <functional>

#include "runtime/virtual_clock.h"

namespace velaro::app::testing {

// Runs the event loop until the condition holds (true) or the limit passes
// (false). It blocks on events, the network's included, and never sleeps; a
// 50 ms tick ends a wait that no event ends, for conditions that change
// without one (a file another process writes). Qt's processEvents with a time
// limit would not block at all but spin, and bill the spinning to the process.
inline bool waitFor(const std::function<bool()>& condition, int limitMs = 20'000) {
  QDeadlineTimer deadline(limitMs);
  QTimer tick;
  tick.start(50);
  while (!condition()) {
    if (deadline.hasExpired()) return false;
    QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
  }
  return true;
}

// The same, moving the virtual clock 100 ms after each 100 ms of waiting in
// vain (for the timers that wait for quiet: acknowledgement batches,
// resubscriptions), at most steps times.
inline bool waitAdvancing(VirtualClock& clock, const std::function<bool()>& condition, int steps = 300) {
  for (int i = 0; i < steps; ++i) {
    if (waitFor(condition, 100)) return true;
    clock.advance(100);
  }
  return condition();
}

}  // namespace velaro::app::testing
