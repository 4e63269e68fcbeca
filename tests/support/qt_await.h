#pragma once

#include <qcoro/qcorotask.h>

#include <QEventLoop>
#include <exception>
#include <functional>
#include <optional>
#include <type_traits>
#include <utility>

namespace velaro::testing {

// A task started at once and run to its end in the background; its value
// or failure once it is done. Neither copied nor moved: the task refers to it.
template <class T>
class TaskOutcome {
 public:
  explicit TaskOutcome(QCoro::Task<T> task, std::function<void()> onDone = {})
      : onDone_(std::move(onDone)), running_(run(std::move(task))) {}
  TaskOutcome(const TaskOutcome&) = delete;
  TaskOutcome& operator=(const TaskOutcome&) = delete;

  bool done() const { return done_; }

  // The value, or the failure thrown; only once done.
  T take() {
    if (failure_) std::rethrow_exception(failure_);
    if constexpr (!std::is_void_v<T>) return std::move(*value_);
  }

 private:
  QCoro::Task<> run(QCoro::Task<T> task) {
    try {
      if constexpr (std::is_void_v<T>) {
        co_await std::move(task);
      } else {
        value_.emplace(co_await std::move(task));
      }
    } catch (...) {
      failure_ = std::current_exception();
    }
    done_ = true;
    if (onDone_) onDone_();
  }

  std::conditional_t<std::is_void_v<T>, bool, std::optional<T>> value_{};
  std::exception_ptr failure_;
  bool done_ = false;
  std::function<void()> onDone_;
  QCoro::Task<> running_;
};

// Runs the event loop until the task is done and returns its value or throws
// its failure (QCoro's waitFor never returns when a task fails).
template <class T>
T await(QCoro::Task<T> task) {
  QEventLoop loop;
  TaskOutcome<T> outcome(std::move(task), [&loop] { loop.quit(); });
  if (!outcome.done()) loop.exec();
  return outcome.take();
}

}  // namespace velaro::testing
