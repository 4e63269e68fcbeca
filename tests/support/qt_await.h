#pragma once

#include <qcoro/qcorotask.h>

#include <QEventLoop>
#include <exception>
#include <optional>
#include <type_traits>
#include <utility>

namespace velaro::testing {

// Runs the event loop until the task is done and returns its value or throws
// its failure (QCoro's waitFor never returns when a task fails).
template <class T>
T await(QCoro::Task<T> task) {
  std::conditional_t<std::is_void_v<T>, bool, std::optional<T>> value{};
  std::exception_ptr failure;
  bool done = false;
  QEventLoop loop;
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
    loop.quit();
  };
  QCoro::Task<> running = run();
  if (!done) loop.exec();
  if (failure) std::rethrow_exception(failure);
  if constexpr (!std::is_void_v<T>) return std::move(*value);
}

}  // namespace velaro::testing
