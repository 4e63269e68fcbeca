#pragma once

#include <qcoro/qcorotask.h>

#include <exception>
#include <optional>
#include <utility>

#include "runtime/errors.h"

// The two ways the 1:1 commands end a failed step: a receive operation turns
// it into PersistException, so that the relay item comes again; a command
// the user gave records it and gives none.
namespace velaro::app {

inline QCoro::Task<void> persisting(QCoro::Task<void> step) {
  std::exception_ptr failure;
  try {
    co_await std::move(step);
  } catch (...) {
    failure = std::current_exception();
  }
  if (failure) throw PersistException(failure);
}

template <class T, class State>
QCoro::Task<std::optional<T>> recorded(QCoro::Task<T> step, State& state) {
  std::optional<T> result;
  std::exception_ptr failure;
  try {
    result = co_await std::move(step);
  } catch (...) {
    failure = std::current_exception();
  }
  if (failure) state.recordFailure(failure);
  co_return result;
}

template <class State>
QCoro::Task<bool> recorded(QCoro::Task<void> step, State& state) {
  std::exception_ptr failure;
  try {
    co_await std::move(step);
  } catch (...) {
    failure = std::current_exception();
  }
  if (failure) state.recordFailure(failure);
  co_return !failure;
}

// The step's value, or its failure.
template <class T>
struct Attempt {
  std::optional<T> value;
  std::exception_ptr failure;
};

template <class T>
QCoro::Task<Attempt<T>> attempted(QCoro::Task<T> step) {
  Attempt<T> outcome;
  try {
    outcome.value = co_await std::move(step);
  } catch (...) {
    outcome.failure = std::current_exception();
  }
  co_return outcome;
}

// The step, its result not wanted.
template <class T>
QCoro::Task<void> discardResult(QCoro::Task<T> step) {
  co_await std::move(step);
}

}  // namespace velaro::app
