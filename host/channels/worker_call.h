#pragma once

#include <qcoro/qcorotask.h>

#include <QThreadPool>
#include <functional>

namespace velaro::host {

// Runs the work on one of the pool's threads and resumes the caller on the
// main thread once it is done. The work must not throw.
QCoro::Task<void> onWorker(QThreadPool& pool, std::function<void()> work);

}  // namespace velaro::host
