#pragma once

#include <qcoro/qcorofuture.h>
#include <qcoro/qcorotask.h>

#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>
#include <exception>
#include <memory>
#include <optional>
#include <type_traits>

namespace velaro::app {

// Runs blocking calls of a platform library one at a time, in order, on a
// thread of their own, and resumes the awaiting coroutine on the thread that
// awaited (the UI thread). Destroying it waits for the call in progress.
class BlockingCalls {
 public:
  BlockingCalls() { pool_.setMaxThreadCount(1); }

  // Runs job() off the calling thread; its result or failure comes back here.
  // Results may be move-only. Pass a named job: GCC 12 destroys a temporary
  // argument of a coroutine called inside co_await twice.
  template <class Job>
  auto run(Job job) -> QCoro::Task<std::invoke_result_t<Job&>> {
    using Result = std::invoke_result_t<Job&>;
    struct Outcome {
      std::conditional_t<std::is_void_v<Result>, bool, std::optional<Result>> value{};
      std::exception_ptr failure;
    };
    auto outcome = std::make_shared<Outcome>();
    // Named for the same reason.
    QFuture<void> done = QtConcurrent::run(&pool_, [outcome, job = std::move(job)]() mutable {
      try {
        if constexpr (std::is_void_v<Result>) {
          job();
        } else {
          outcome->value.emplace(job());
        }
      } catch (...) {
        outcome->failure = std::current_exception();
      }
    });
    co_await done;
    if (outcome->failure) std::rethrow_exception(outcome->failure);
    if constexpr (!std::is_void_v<Result>) co_return std::move(*outcome->value);
  }

 private:
  QThreadPool pool_;
};

}  // namespace velaro::app
