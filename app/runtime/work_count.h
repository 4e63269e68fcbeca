#pragma once

#include <qcoro/qcorotask.h>

#include <coroutine>
#include <vector>

// Counts the work a service has under way, so that its owner can wait until
// none is left before destroying it. Waiters resume on a later turn of the
// event loop. Main thread only; it must outlive its waiters.
namespace velaro::app {

class WorkCount {
 public:
  // Counts one piece of work while it lives.
  class Held {
   public:
    explicit Held(WorkCount& owner) : owner_(owner) { owner_.add(); }
    Held(const Held&) = delete;
    Held& operator=(const Held&) = delete;
    ~Held() { owner_.done(); }

   private:
    WorkCount& owner_;
  };

  WorkCount() = default;
  WorkCount(const WorkCount&) = delete;
  WorkCount& operator=(const WorkCount&) = delete;

  int count() const { return count_; }
  void add() { ++count_; }
  // Lets the waiters go once the count is back at 0.
  void done();
  // Completes once nothing is counted (at once when nothing is).
  QCoro::Task<void> drained();

 private:
  struct Wait {
    WorkCount& owner;
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<> waiting) { owner.waiters_.push_back(waiting); }
    void await_resume() const noexcept {}
  };

  int count_ = 0;
  std::vector<std::coroutine_handle<>> waiters_;
};

}  // namespace velaro::app
