/*
 * Follows one press by a timer and by time stamps and reports its steps; pressed_ is cleared
 * before the closing report.
 */
#include "ui/hold_gesture.h"

#include <QLineF>
#include <algorithm>

namespace velaro::app {

HoldGesture::HoldGesture(Clock& clock, std::function<void(Step)> report)
    : clock_(clock), report_(std::move(report)) {}

void HoldGesture::press(QPointF at, quint64 stamp, qint64 lateMs) {
  timer_.cancel();
  pressed_ = true;
  held_ = false;
  at_ = at;
  stamp_ = stamp;
  // Time already lost is taken off: 120 ms late leaves 380 of 500, and 700 late leaves 0.
  timer_ = clock_.startTimer(holdMs_ - std::clamp<qint64>(lateMs, 0, holdMs_), [this] { hold(); });
}

void HoldGesture::move(QPointF at) {
  if (pressed_ && QLineF(at_, at).length() > dragDistance_) cancel();
}

void HoldGesture::release(quint64 stamp) {
  if (!pressed_) return;
  pressed_ = false;
  timer_.cancel();
  // The timer runs from when the press was handled; the stamps know better.
  if (!held_ && stamp >= stamp_ && stamp - stamp_ >= static_cast<quint64>(holdMs_)) {
    const std::weak_ptr<bool> alive = alive_;
    held_ = true;
    report_(Step::Hold);
    if (alive.expired()) return;
  }
  report_(held_ ? Step::Release : Step::Tap);
}

void HoldGesture::cancel() {
  if (!pressed_) return;
  pressed_ = false;
  timer_.cancel();
  report_(Step::Cancel);
}

void HoldGesture::hold() {
  held_ = true;
  report_(Step::Hold);
}

}  // namespace velaro::app
