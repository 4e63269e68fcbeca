#pragma once

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <functional>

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

}  // namespace velaro::app::testing
