#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <utility>

#include "runtime/clock.h"

namespace velaro::app {

// A clock that moves only when told to, for tests and benchmarks. Timers fire
// inside advance(), in the order they fall due, with nowMs() at their due time.
class VirtualClock final : public Clock {
 public:
  explicit VirtualClock(qint64 startMs = 1'750'000'000'000);
  ~VirtualClock() override;

  qint64 nowMs() const override { return now_; }
  Timer startTimer(qint64 delayMs, std::function<void()> fire) override;
  Timer startRepeating(qint64 intervalMs, std::function<void()> fire) override;

  // Fires every timer that falls due within the next ms milliseconds (ties in
  // the order they were started), handling posted Qt events after each one so
  // that coroutines resumed through the event loop run and the timers they
  // start within the window fire too; then nowMs() is the window's end.
  void advance(qint64 ms);
  // Moves the wall clock without firing anything, as a clock jump would.
  void setNow(qint64 ms) { now_ = ms; }
  int pendingTimers() const { return static_cast<int>(due_.size()); }

 private:
  class State;
  using Key = std::pair<qint64, std::uint64_t>;  // due time, start order

  Timer start(qint64 delayMs, qint64 intervalMs, std::function<void()> fire);
  void schedule(const std::shared_ptr<State>& state, qint64 dueMs);
  void unschedule(const State& state);

  qint64 now_;
  std::uint64_t started_ = 0;
  std::map<Key, std::shared_ptr<State>> due_;
};

}  // namespace velaro::app
