#pragma once

#include <qcoro/qcorotask.h>

#include <QString>
#include <exception>
#include <optional>

namespace velaro::app {

// How a step ended: its failure, or none.
struct StepOutcome {
  std::exception_ptr failure;
};

// Runs the step. Keeps try/catch out of the callers' coroutines, which hold
// live locals.
inline QCoro::Task<StepOutcome> outcomeOf(QCoro::Task<void> step) {
  StepOutcome outcome;
  try {
    co_await std::move(step);
  } catch (...) {
    outcome.failure = std::current_exception();
  }
  co_return outcome;
}

// The text of a refusal for want of network; none for other failures.
std::optional<QString> offlineMessage(const std::exception_ptr& failure);

}  // namespace velaro::app
