#pragma once

#include <QObject>

namespace velaro::host {

// Lives on the main thread; a worker calls finish through a queued call, so
// the awaiting coroutine resumes on the main thread.
class FinishedSignal : public QObject {
  Q_OBJECT

 public:
  Q_INVOKABLE void finish() { emit finished(); }

 signals:
  void finished();
};

}  // namespace velaro::host
