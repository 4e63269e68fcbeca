#pragma once

#include <qcoro/qcorotask.h>

#include <QString>

namespace velaro::app {

// Lets a task run on without anyone awaiting it. Its failure is logged as
// what + " failed: " + the failure, and goes no further.
void startDetached(QCoro::Task<void> task, QString what);

// Runs the task and logs its failure as failedLine followed by the failure's
// type name, instead of passing it on. Whether the task succeeded.
QCoro::Task<bool> logTypeOnFailure(QCoro::Task<void> task, QString failedLine);

}  // namespace velaro::app
