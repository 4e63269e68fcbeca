#pragma once

#include <qcoro/qcorotask.h>

#include <QCoreApplication>
#include <stdexcept>
#include <utility>

#include "runtime/virtual_clock.h"
#include "support/qt_await.h"

namespace velaro::app::testing {

// Runs the task to its end, moving the virtual clock on in steps whenever
// the event loop has nothing left to do; gives up after limitMs of virtual
// time.
template <class T>
T drive(QCoro::Task<T> task, VirtualClock& clock, qint64 stepMs = 500, qint64 limitMs = 3'600'000) {
  velaro::testing::TaskOutcome<T> outcome(std::move(task));
  for (qint64 spent = 0; !outcome.done() && spent <= limitMs; spent += stepMs) {
    // A resumed coroutine may post the next resumption: let a chain of them run.
    for (int round = 0; round < 50 && !outcome.done(); ++round) QCoreApplication::processEvents();
    if (!outcome.done()) clock.advance(stepMs);
  }
  if (!outcome.done()) throw std::runtime_error("the task did not end in virtual time");
  return outcome.take();
}

}  // namespace velaro::app::testing
