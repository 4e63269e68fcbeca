#pragma once

#include <qcoro/qcorotask.h>

#include <QCoreApplication>
#include <QMetaObject>
#include <coroutine>
#include <exception>
#include <memory>
#include <optional>
#include <type_traits>
#include <utility>
#include <vector>

// The result of work that is running, or done, which any number of
// coroutines may wait for (a QCoro task can be awaited once only). Copies
// share one result. Waiters always resume on a later turn of the event loop,
// never inside the work that completes it, even when it is done already.
namespace velaro::app {

template <class T = void>
class Pending {
 public:
  using Value = std::conditional_t<std::is_void_v<T>, bool, T>;

  // Already done, with no value.
  static Pending completed() requires std::is_void_v<T> {
    Pending done;
    done.state_->done = true;
    return done;
  }

  // Runs the task (QCoro tasks start at once) and keeps its outcome.
  static Pending of(QCoro::Task<T> task) {
    Pending pending;
    drive(pending.state_, std::move(task));
    return pending;
  }

  bool isDone() const { return state_->done; }
  bool failed() const { return state_->done && state_->failure; }
  // Whether both are the same result.
  bool operator==(const Pending& other) const { return state_ == other.state_; }

  // The outcome: the value, or the failure rethrown.
  QCoro::Task<T> result() const {
    const std::shared_ptr<State> state = state_;
    // A named awaiter: GCC 12 destroys a braced one inside co_await twice.
    Wait wait{state};
    co_await wait;
    if (state->failure) std::rethrow_exception(state->failure);
    if constexpr (!std::is_void_v<T>) co_return T(*state->value);
  }

  // Completes when the work ended, whether it failed or not.
  QCoro::Task<void> settled() const {
    const std::shared_ptr<State> state = state_;
    Wait wait{state};
    co_await wait;
  }

 private:
  struct State {
    bool done = false;
    std::exception_ptr failure;
    std::optional<Value> value;
    std::vector<std::coroutine_handle<>> waiters;
  };

  struct Wait {
    std::shared_ptr<State> state;
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<> waiting) {
      if (state->done) {
        resumeLater(waiting);
      } else {
        state->waiters.push_back(waiting);
      }
    }
    void await_resume() const noexcept {}
  };

  Pending() : state_(std::make_shared<State>()) {}

  static QCoro::Task<void> drive(std::shared_ptr<State> state, QCoro::Task<T> task) {
    try {
      if constexpr (std::is_void_v<T>) {
        co_await std::move(task);
      } else {
        state->value.emplace(co_await std::move(task));
      }
    } catch (...) {
      state->failure = std::current_exception();
    }
    state->done = true;
    for (std::coroutine_handle<> waiter : std::exchange(state->waiters, {})) resumeLater(waiter);
  }

  static void resumeLater(std::coroutine_handle<> waiter) {
    QMetaObject::invokeMethod(
        QCoreApplication::instance(), [waiter] { waiter.resume(); }, Qt::QueuedConnection);
  }

  std::shared_ptr<State> state_;
};

}  // namespace velaro::app
