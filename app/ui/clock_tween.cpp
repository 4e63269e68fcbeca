/*
 * Eases a value along a curve, working it out afresh from the elapsed clock time at each tick, so
 * a late tick skips ahead instead of stretching the run.
 */
#include "ui/clock_tween.h"

#include <QQmlEngine>
#include <algorithm>

#include "ui/ui_clock.h"

namespace velaro::app {

// Cubic: at t = 0.5 the distance left is 0.125, so the result is already 0.875.
qreal ClockTween::easeOut(qreal t) {
  const qreal left = 1 - std::clamp(t, qreal{0}, qreal{1});
  return 1 - left * left * left;
}

void ClockTween::run(qreal from, qreal to, int durationMs) {
  // Ends the ticks of a run still under way before its start and end values are replaced.
  ticks_.cancel();
  if (durationMs <= 0) {
    setValue(to);
    setRunning(false);
    return;
  }
  clock_ = &uiClock(qmlEngine(this));
  from_ = from;
  to_ = to;
  durationMs_ = durationMs;
  startMs_ = clock_->nowMs();
  setValue(from);
  setRunning(true);
  ticks_ = clock_->startRepeating(16, [this] { step(); });
}

void ClockTween::stop() {
  ticks_.cancel();
  setRunning(false);
}

void ClockTween::step() {
  const qreal t = static_cast<qreal>(clock_->nowMs() - startMs_) / durationMs_;
  if (t >= 1) {
    ticks_.cancel();
    // Set before running drops, so that handlers of runningChanged read the exact end value.
    setValue(to_);
    setRunning(false);
    return;
  }
  setValue(from_ + (to_ - from_) * easeOut(t));
}

void ClockTween::setValue(qreal value) {
  if (value == value_) return;
  value_ = value;
  emit valueChanged();
}

void ClockTween::setRunning(bool running) {
  if (running == running_) return;
  running_ = running;
  emit runningChanged();
}

}  // namespace velaro::app
