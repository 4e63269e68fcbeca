/*
 * Derives the ring's fill from the clock instead of stepping it: press and release record a level
 * and a time, and progress() works out the rest.
 */
#include "screens/account/hold_to_reveal.h"

#include <algorithm>

namespace velaro::app {

HoldToReveal::HoldToReveal(Clock& clock, QObject* parent) : QObject(parent), clock_(clock) {}

double HoldToReveal::progress() const {
  if (full_) return 1;
  // Held for 1500 of 3000 ms gives 0.5; released there, 600 ms later it is 0.5 - 0.2 = 0.3.
  const double moved = static_cast<double>(clock_.nowMs() - since_) / kHoldMs;
  return holding_ ? std::min(1.0, moved) : std::max(0.0, level_ - moved);
}

void HoldToReveal::press() {
  // Every press starts from empty, wherever a released ring had fallen to.
  holding_ = true;
  full_ = false;
  level_ = 0;
  since_ = clock_.nowMs();
  fill_ = clock_.startTimer(kHoldMs, [this] {
    full_ = true;
    level_ = 1;
    emit changed();
    emit completed();
  });
  emit changed();
}

void HoldToReveal::release() {
  if (!holding_) return;
  // Must come before holding_ is cleared, or progress() would use the falling formula.
  const double reached = progress();
  holding_ = false;
  fill_.cancel();
  if (!full_) {
    level_ = reached;
    since_ = clock_.nowMs();
  }
  emit changed();
}

}  // namespace velaro::app

#include "moc_hold_to_reveal.cpp"
