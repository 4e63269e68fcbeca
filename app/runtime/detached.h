#pragma once

#include <qcoro/qcorotask.h>

#include <QString>

namespace velaro::app {

// Lets a task run on without anyone awaiting it. Its failure is logged as
// what + " failed: " + the failure, and goes no further.
void startDetached(QCoro::Task<void> task, QString what);

}  // namespace velaro::app
