/*
 * Keeps scheduled timers in a map ordered by due time and start number, and lets advance() take
 * them off the front one by one. A timer's state is shared by its Timer handle and, while
 * scheduled, by the map. Cancelling erases the map entry, and a destroyed clock detaches the
 * states still in it, so a handle may outlive the clock.
 */
#include "runtime/virtual_clock.h"

#include <QCoreApplication>
#include <stdexcept>

namespace velaro::app {

class VirtualClock::State final : public detail::TimerState {
 public:
  State(VirtualClock& owner, qint64 interval, std::function<void()> callback)
      : clock(&owner), intervalMs(interval), fire(std::move(callback)) {}

  void cancel() override {
    // The key names a map entry only while scheduled; a fired one-shot timer has none to erase.
    if (clock && scheduled) clock->unschedule(*this);
    clock = nullptr;
  }
  bool isActive() const override { return clock != nullptr && scheduled; }

  VirtualClock* clock;  // none once cancelled or the clock is gone
  qint64 intervalMs;    // 0 for a one-shot timer
  std::function<void()> fire;
  Key key{};
  bool scheduled = false;
};

VirtualClock::VirtualClock(qint64 startMs) : now_(startMs) {}

VirtualClock::~VirtualClock() {
  for (auto& [key, state] : due_) {
    state->scheduled = false;
    state->clock = nullptr;
  }
}

Timer VirtualClock::startTimer(qint64 delayMs, std::function<void()> fire) {
  return start(delayMs, 0, std::move(fire));
}

Timer VirtualClock::startRepeating(qint64 intervalMs, std::function<void()> fire) {
  if (intervalMs < 1) throw std::invalid_argument("a repeating timer needs an interval of at least 1 ms");
  return start(intervalMs, intervalMs, std::move(fire));
}

Timer VirtualClock::start(qint64 delayMs, qint64 intervalMs, std::function<void()> fire) {
  auto state = std::make_shared<State>(*this, intervalMs, std::move(fire));
  schedule(state, now_ + std::max<qint64>(delayMs, 0));
  return Timer(state);
}

void VirtualClock::schedule(const std::shared_ptr<State>& state, qint64 dueMs) {
  state->key = {dueMs, started_++};
  state->scheduled = true;
  due_.emplace(state->key, state);
}

void VirtualClock::unschedule(const State& state) { due_.erase(state.key); }

void VirtualClock::advance(qint64 ms) {
  const qint64 end = now_ + std::max<qint64>(ms, 0);
  // Events already posted run first, as they may start timers due within the window.
  QCoreApplication::processEvents();
  while (!due_.empty() && due_.begin()->first.first <= end) {
    auto node = due_.extract(due_.begin());
    std::shared_ptr<State> state = std::move(node.mapped());
    state->scheduled = false;
    // When setNow() has jumped past a due time, the late timer must not turn the clock back.
    now_ = std::max(now_, node.key().first);
    // The callback may cancel or drop its own timer: it runs from a copy.
    std::function<void()> fire = state->fire;
    // Scheduled before fire() so that the callback can cancel the next round. From 0 with interval
    // 100, advance(250) fires at 100 and 200 and leaves 300 pending.
    if (state->intervalMs > 0) schedule(state, now_ + state->intervalMs);
    fire();
    QCoreApplication::processEvents();
  }
  now_ = std::max(now_, end);
}

}  // namespace velaro::app
