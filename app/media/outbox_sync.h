#pragma once

#include <qcoro/qcorotask.h>

#include <coroutine>
#include <deque>
#include <functional>
#include <exception>
#include <memory>
#include <vector>

// The two small hand-overs of the media outbox: a gate that opens once (when
// an entry's copy is made, or failed), and a fixed number of upload slots
// handed over first come, first served. Waiters resume on a later turn of the
// event loop, never inside the call that lets them go.
namespace velaro::app::media {

class OutboxGate {
 public:
  OutboxGate();
  static OutboxGate opened();

  // Lets every waiter go; failure is what they are told (none for success).
  void open(std::exception_ptr failure = {});
  // Completes once the gate is open.
  QCoro::Task<void> passed() const;
  // What the gate opened with; none for success.
  std::exception_ptr failure() const { return state_->failure; }

 private:
  struct State {
    bool open = false;
    std::exception_ptr failure;
    std::vector<std::coroutine_handle<>> waiters;
  };
  std::shared_ptr<State> state_;
};

class UploadSlots {
 public:
  explicit UploadSlots(int count) : free_(count) {}

  int inUse() const { return inUse_; }
  QCoro::Task<void> acquire();
  // Hands the slot straight to the first waiter, if there is one.
  void release();

 private:
  int free_;
  int inUse_ = 0;
  std::deque<std::coroutine_handle<>> waiters_;
};

// Releases its slot when it goes out of scope.
class HeldSlot {
 public:
  explicit HeldSlot(UploadSlots& owner) : owner_(owner) {}
  HeldSlot(const HeldSlot&) = delete;
  HeldSlot& operator=(const HeldSlot&) = delete;
  ~HeldSlot() { owner_.release(); }

 private:
  UploadSlots& owner_;
};

}  // namespace velaro::app::media
