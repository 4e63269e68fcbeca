#pragma once

#include <QPointF>
#include <QtGlobal>
#include <functional>
#include <memory>

#include "runtime/clock.h"

namespace velaro::app {

// One press that ends as a tap or a hold. Released within the hold time it
// is a tap; kept down that long without moving further than the drag
// distance it becomes a hold, reported once as it starts, and its release
// is a release, never a tap. Moving further, a second touch or losing the
// pointer cancels. The hold counts from the press as the window system
// stamped it: a press handled late still holds on time, and at the latest
// when its release's stamp shows it was held long enough.
class HoldGesture {
 public:
  enum class Step { Tap, Hold, Release, Cancel };
  // The message holds' time; Qt's own long press waits 800 ms.
  static constexpr qint64 kHoldMs = 500;
  static constexpr qreal kDragDistance = 10;

  // Report may destroy the gesture.
  HoldGesture(Clock& clock, std::function<void(Step)> report);
  HoldGesture(const HoldGesture&) = delete;
  HoldGesture& operator=(const HoldGesture&) = delete;

  void setHoldMs(qint64 ms) { holdMs_ = ms; }
  qint64 holdMs() const { return holdMs_; }
  void setDragDistance(qreal distance) { dragDistance_ = distance; }
  bool pressed() const { return pressed_; }
  bool holding() const { return pressed_ && held_; }

  // stamp: the press's time stamp in milliseconds; lateMs: how long before
  // now it was stamped, as far as that is known (0 when not).
  void press(QPointF at, quint64 stamp, qint64 lateMs = 0);
  void move(QPointF at);
  void release(quint64 stamp);
  void cancel();

 private:
  void hold();

  Clock& clock_;
  std::function<void(Step)> report_;
  // Its weak copies expire with the gesture: a report may have destroyed it.
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
  qint64 holdMs_ = kHoldMs;
  qreal dragDistance_ = kDragDistance;
  bool pressed_ = false;
  bool held_ = false;
  QPointF at_;
  quint64 stamp_ = 0;
  Timer timer_;
};

}  // namespace velaro::app
