#pragma once

#include <qcoro/qcorotask.h>

#include <QtGlobal>
#include <functional>

// Runs tasks 0..count-1 with at most width of them at a time. After the first
// failure no new task starts; those running finish, and the first failure is
// passed on.
namespace velaro::app::moments {

QCoro::Task<void> runLimited(qsizetype count, qsizetype width, std::function<QCoro::Task<void>(qsizetype)> task);

}  // namespace velaro::app::moments
