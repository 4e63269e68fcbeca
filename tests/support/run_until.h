#pragma once

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <functional>

namespace velaro::testing {

// Runs the event loop until the condition holds; false after 30 s without
// (a bound for work on real threads, such as a PIN's key stretching, on a
// loaded machine).
inline bool runUntil(const std::function<bool()>& condition) {
  QDeadlineTimer deadline(30'000);
  while (!condition()) {
    if (deadline.hasExpired()) return false;
    QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 20);
  }
  return true;
}

}  // namespace velaro::testing
