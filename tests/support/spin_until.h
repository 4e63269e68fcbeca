#pragma once

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <functional>
#include <source_location>

namespace velaro::testing {

// Runs the event loop until the condition holds, for work that ends through
// events from other threads or sockets; the deadline only guards against a
// hang and fails the test at the caller.
inline void spinUntil(const std::function<bool()>& condition,
                      std::source_location caller = std::source_location::current()) {
  const QDeadlineTimer giveUp(30'000);
  while (!condition() && !giveUp.hasExpired()) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
  if (!condition()) ADD_FAILURE_AT(caller.file_name(), static_cast<int>(caller.line())) << "the condition never held";
}

}  // namespace velaro::testing
