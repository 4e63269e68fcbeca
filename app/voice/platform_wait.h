#pragma once

#include <qcoro/qcorotask.h>

#include <QObject>
#include <functional>

#include "runtime/clock.h"

// Waiting for Qt Multimedia objects, which report state changes only through
// signals and may never report at all on a machine without audio.
namespace velaro::app::voice {

class Wakeup : public QObject {
  Q_OBJECT
 signals:
  void woke();
};

// Resumes once done() holds (true) or limitMs passed on the clock (false);
// done() is checked again whenever the wakeup fires.
QCoro::Task<bool> waitFor(Wakeup& wakeup, Clock& clock, qint64 limitMs, std::function<bool()> done);

}  // namespace velaro::app::voice
