#pragma once

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <functional>

namespace velaro::testing {

// Runs the event loop until the condition holds; false after 10 s without.
inline bool runUntil(const std::function<bool()>& condition) {
  QDeadlineTimer deadline(10'000);
  while (!condition()) {
    if (deadline.hasExpired()) return false;
    QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 20);
  }
  return true;
}

}  // namespace velaro::testing
