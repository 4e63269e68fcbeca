#pragma once

#include <QObject>

#include "runtime/clock.h"

namespace velaro::app {

// The press-and-hold that guards the recovery words: a press fills the ring
// from empty over the hold time, a release before it is full runs it back
// at the same rate, and a full ring reports completed once per hold. Time
// comes from the clock; the ring's drawing follows `level` and `holding`.
class HoldToReveal : public QObject {
  Q_OBJECT
  Q_PROPERTY(bool holding READ holding NOTIFY changed)
  // The fill when the pointer last went down or up, 0 to 1.
  Q_PROPERTY(double level READ level NOTIFY changed)
  Q_PROPERTY(int holdMs READ holdMs CONSTANT)

 public:
  static constexpr qint64 kHoldMs = 3000;

  explicit HoldToReveal(Clock& clock, QObject* parent = nullptr);

  bool holding() const { return holding_; }
  double level() const { return level_; }
  int holdMs() const { return static_cast<int>(kHoldMs); }
  // The fill now.
  double progress() const;

  Q_INVOKABLE void press();
  // Also for a cancelled pointer.
  Q_INVOKABLE void release();

 signals:
  void changed();
  void completed();

 private:
  Clock& clock_;
  bool holding_ = false;
  bool full_ = false;
  double level_ = 0;
  qint64 since_ = 0;
  Timer fill_;
};

}  // namespace velaro::app
