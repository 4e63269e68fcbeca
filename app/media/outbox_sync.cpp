/*
 * Parks waiting coroutines as handles and resumes them through a queued call on the application
 * object, so whoever lets them go finishes its own step first.
 */
#include "media/outbox_sync.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <utility>

namespace velaro::app::media {
namespace {

void resumeLater(std::coroutine_handle<> waiter) {
  QMetaObject::invokeMethod(
      QCoreApplication::instance(), [waiter] { waiter.resume(); }, Qt::QueuedConnection);
}

struct Suspend {
  std::function<void(std::coroutine_handle<>)> park;
  bool await_ready() const noexcept { return false; }
  void await_suspend(std::coroutine_handle<> waiting) { park(waiting); }
  void await_resume() const noexcept {}
};

}  // namespace

OutboxGate::OutboxGate() : state_(std::make_shared<State>()) {}

OutboxGate OutboxGate::opened() {
  OutboxGate gate;
  gate.state_->open = true;
  return gate;
}

void OutboxGate::open(std::exception_ptr failure) {
  // A second call changes nothing: the first outcome stands.
  if (state_->open) return;
  state_->open = true;
  state_->failure = std::move(failure);
  for (std::coroutine_handle<> waiter : std::exchange(state_->waiters, {})) resumeLater(waiter);
}

QCoro::Task<void> OutboxGate::passed() const {
  // The coroutine holds the shared state itself, so it does not depend on this gate object while
  // parked. A failure is not thrown here; the caller asks failure() afterwards.
  const std::shared_ptr<State> state = state_;
  if (!state->open) {
    Suspend wait{[state](std::coroutine_handle<> waiting) { state->waiters.push_back(waiting); }};
    co_await wait;
  }
}

QCoro::Task<void> UploadSlots::acquire() {
  if (free_ > 0) {
    --free_;
    ++inUse_;
    co_return;
  }
  Suspend wait{[this](std::coroutine_handle<> waiting) { waiters_.push_back(waiting); }};
  co_await wait;
}

void UploadSlots::release() {
  // The counters stay as they are on a hand-over: with two slots taken and one waiter, free_
  // remains 0 and inUse_ 2, so a newcomer cannot overtake.
  if (!waiters_.empty()) {
    std::coroutine_handle<> next = waiters_.front();
    waiters_.pop_front();
    resumeLater(next);
    return;
  }
  ++free_;
  --inUse_;
}

}  // namespace velaro::app::media
