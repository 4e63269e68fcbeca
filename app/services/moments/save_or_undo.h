#pragma once

#include <qcoro/qcorotask.h>

#include <functional>

// A save of a change already made in memory: when it fails, the change is
// undone first and the failure passes on (persistOrUndo: as a
// PersistException, so the relay brings the item again).
namespace velaro::app::moments {

QCoro::Task<void> saveOrUndo(QCoro::Task<void> saving, std::function<void()> undo);
QCoro::Task<void> persistOrUndo(QCoro::Task<void> saving, std::function<void()> undo);

}  // namespace velaro::app::moments
