#pragma once

#include <qcoro/qcorotask.h>

#include <QtGlobal>
#include <functional>
#include <memory>

// Time as the app reads it: the wall clock and timers, behind one seam so
// that tests run minutes of debounces, deadlines and sweeps in virtual time.
namespace velaro::app {

namespace detail {
// What a clock keeps for one started timer.
class TimerState {
 public:
  virtual ~TimerState() = default;
  virtual void cancel() = 0;
  virtual bool isActive() const = 0;
};
}  // namespace detail

// A started timer. Destroying the handle or cancel() stops it; a handle may
// be destroyed from inside its own callback.
class Timer {
 public:
  Timer() = default;
  explicit Timer(std::shared_ptr<detail::TimerState> state) : state_(std::move(state)) {}
  Timer(Timer&& other) noexcept = default;
  Timer& operator=(Timer&& other) noexcept;
  Timer(const Timer&) = delete;
  Timer& operator=(const Timer&) = delete;
  ~Timer() { cancel(); }

  void cancel();
  // True until a one-shot timer fired or any timer was cancelled.
  bool isActive() const { return state_ && state_->isActive(); }

 private:
  std::shared_ptr<detail::TimerState> state_;
};

class Clock {
 public:
  virtual ~Clock() = default;

  // Milliseconds since the Unix epoch.
  virtual qint64 nowMs() const = 0;
  qint64 nowSeconds() const { return nowMs() / 1000; }

  // Calls fire once, delayMs from now (0: on the next turn of the loop).
  [[nodiscard]] virtual Timer startTimer(qint64 delayMs, std::function<void()> fire) = 0;
  // Calls fire every intervalMs (at least 1) until the timer is stopped.
  [[nodiscard]] virtual Timer startRepeating(qint64 intervalMs, std::function<void()> fire) = 0;

  // Resumes the awaiting coroutine delayMs from now.
  QCoro::Task<void> sleep(qint64 delayMs);
};

// The real clock: QTimer on the calling thread's event loop.
class SystemClock final : public Clock {
 public:
  qint64 nowMs() const override;
  Timer startTimer(qint64 delayMs, std::function<void()> fire) override;
  Timer startRepeating(qint64 intervalMs, std::function<void()> fire) override;
};

}  // namespace velaro::app
