#pragma once

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <functional>

#include "runtime/virtual_clock.h"

namespace velaro::app::testing {

// Runs the event loop until the condition holds (true) or the limit passes
// (false). It waits on events, the network's included; it never sleeps.
inline bool waitFor(const std::function<bool()>& condition, int limitMs = 20'000) {
  QDeadlineTimer deadline(limitMs);
  while (!condition()) {
    if (deadline.hasExpired()) return false;
    QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 50);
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
