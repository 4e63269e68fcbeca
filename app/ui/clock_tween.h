#pragma once

#include <QObject>
#include <QtQml/qqmlregistration.h>

#include "runtime/clock.h"

namespace velaro::app {

// A number eased out from one value to another on the UI clock, about a
// frame a step: the scrolls QML would animate on the wall clock, which tests
// cannot advance.
class ClockTween : public QObject {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(qreal value READ value NOTIFY valueChanged)
  Q_PROPERTY(bool running READ running NOTIFY runningChanged)

 public:
  using QObject::QObject;

  qreal value() const { return value_; }
  bool running() const { return running_; }

  // Starts again from `from`; a duration of 0 or less lands at once.
  Q_INVOKABLE void run(qreal from, qreal to, int durationMs);
  Q_INVOKABLE void stop();

  // The ease-out curve: quick at first, slowing to the end (t and the result in 0..1).
  static qreal easeOut(qreal t);

 signals:
  void valueChanged();
  void runningChanged();

 private:
  void step();
  void setValue(qreal value);
  void setRunning(bool running);

  Clock* clock_ = nullptr;
  Timer ticks_;
  qint64 startMs_ = 0;
  int durationMs_ = 0;
  qreal from_ = 0;
  qreal to_ = 0;
  qreal value_ = 0;
  bool running_ = false;
};

}  // namespace velaro::app
