#pragma once

#include <QHash>
#include <QObject>
#include <QString>
#include <coroutine>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>

#include "wire/entry_points.h"

// The app's side of asynchronous calls: one-shot ports on the main thread's
// event loop. The core posts a result from any thread; it is moved onto the
// loop and resumes the coroutine that awaits the port.
namespace velaro::app {

// A posted result, owned until it is handed back to the core.
class PostedResult {
 public:
  explicit PostedResult(CorePostedBytes message) : message_(message) {}
  PostedResult(PostedResult&& other) noexcept : message_(std::exchange(other.message_, {})) {}
  PostedResult& operator=(PostedResult&&) = delete;
  ~PostedResult() {
    if (message_.release != nullptr) message_.release(message_.data, message_.length);
  }
  std::span<const std::uint8_t> bytes() const {
    return {message_.data, static_cast<std::size_t>(message_.length)};
  }

 private:
  CorePostedBytes message_;
};

class ResultPorts;

struct PortState {
  std::optional<PostedResult> result;
  std::optional<QString> failure;
  std::coroutine_handle<> waiter;
};

// Awaits the one result of a port, or fails when the event loop ends first.
class PortArrival {
 public:
  explicit PortArrival(std::shared_ptr<PortState> state) : state_(std::move(state)) {}
  bool await_ready() const noexcept { return state_->result || state_->failure; }
  void await_suspend(std::coroutine_handle<> waiter) { state_->waiter = waiter; }
  PostedResult await_resume();

 private:
  std::shared_ptr<PortState> state_;
};

// One port, open until its result arrives or it is destroyed.
class ResultPort {
 public:
  ResultPort(ResultPort&& other) noexcept
      : number_(std::exchange(other.number_, 0)), state_(std::move(other.state_)) {}
  ResultPort& operator=(ResultPort&&) = delete;
  ~ResultPort();

  std::int64_t number() const { return number_; }

  PortArrival arrival() const { return PortArrival(state_); }

 private:
  friend class ResultPorts;
  ResultPort(std::int64_t number, std::shared_ptr<PortState> state)
      : number_(number), state_(std::move(state)) {}
  std::int64_t number_;
  std::shared_ptr<PortState> state_;
};

// The registry of open ports. It lives on the main thread for the rest of the
// process once the bindings are initialised.
class ResultPorts : public QObject {
 public:
  static ResultPorts& instance();

  ResultPort open();

  // The post function that the core stores; callable from any thread.
  static bool post(std::int64_t port, const CorePostedBytes* message);

  // Fails every port that is still waiting: its result would never arrive.
  void failPending(const QString& reason);

 private:
  friend class ResultPort;

  void deliver(std::int64_t port, CorePostedBytes message);

  QHash<std::int64_t, std::shared_ptr<PortState>> ports_;
  std::int64_t next_ = 1;
};

}  // namespace velaro::app
