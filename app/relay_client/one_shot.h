#pragma once

#include <QCoreApplication>
#include <QMetaObject>
#include <coroutine>
#include <exception>
#include <memory>
#include <optional>
#include <utility>

namespace velaro::app {

// A result that arrives later from a callback, awaited by one coroutine. The
// awaiting coroutine resumes on a later turn of the event loop, never inside
// the callback that delivers the result.
template <class T>
class OneShot {
 public:
  OneShot() : state_(std::make_shared<State>()) {}

  bool isDone() const { return state_->value.has_value() || state_->failure; }

  void set(T value) {
    if (isDone()) return;
    state_->value.emplace(std::move(value));
    wakeWaiter();
  }
  void fail(std::exception_ptr failure) {
    if (isDone()) return;
    state_->failure = std::move(failure);
    wakeWaiter();
  }

  auto operator co_await() const {
    struct Awaiter {
      std::shared_ptr<State> state;
      bool await_ready() const { return state->value.has_value() || state->failure; }
      void await_suspend(std::coroutine_handle<> waiting) { state->waiter = waiting; }
      T await_resume() {
        if (state->failure) std::rethrow_exception(state->failure);
        return std::move(*state->value);
      }
    };
    return Awaiter{state_};
  }

 private:
  struct State {
    std::optional<T> value;
    std::exception_ptr failure;
    std::coroutine_handle<> waiter;
  };

  void wakeWaiter() {
    if (!state_->waiter) return;
    QMetaObject::invokeMethod(
        QCoreApplication::instance(),
        [state = state_] {
          if (auto waiter = std::exchange(state->waiter, nullptr)) waiter.resume();
        },
        Qt::QueuedConnection);
  }

  std::shared_ptr<State> state_;
};

}  // namespace velaro::app
