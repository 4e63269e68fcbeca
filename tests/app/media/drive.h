#pragma once

#include <qcoro/qcorotask.h>

#include <QCoreApplication>
#include <exception>
#include <stdexcept>
#include <optional>
#include <type_traits>
#include <utility>

#include "runtime/virtual_clock.h"

namespace velaro::app::testing {

// Runs the task to its end, moving the virtual clock on in steps whenever
// the event loop has nothing left to do; gives up after limitMs of virtual
// time.
template <class T>
T drive(QCoro::Task<T> task, VirtualClock& clock, qint64 stepMs = 500, qint64 limitMs = 3'600'000) {
  std::conditional_t<std::is_void_v<T>, bool, std::optional<T>> value{};
  std::exception_ptr failure;
  bool done = false;
  auto run = [&]() -> QCoro::Task<> {
    try {
      if constexpr (std::is_void_v<T>) {
        co_await std::move(task);
      } else {
        value.emplace(co_await std::move(task));
      }
    } catch (...) {
      failure = std::current_exception();
    }
    done = true;
  };
  QCoro::Task<> running = run();
  for (qint64 spent = 0; !done && spent <= limitMs; spent += stepMs) {
    // A resumed coroutine may post the next resumption: let a chain of them run.
    for (int round = 0; round < 50 && !done; ++round) QCoreApplication::processEvents();
    if (!done) clock.advance(stepMs);
  }
  if (!done) throw std::runtime_error("the task did not end in virtual time");
  if (failure) std::rethrow_exception(failure);
  if constexpr (!std::is_void_v<T>) return std::move(*value);
}

}  // namespace velaro::app::testing
