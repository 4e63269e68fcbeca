#pragma once

#include <qcoro/qcorotask.h>

#include "ui/ui_host.h"

// The questions a chat asks before it recalls or deletes messages; each is
// true only when confirmed.
namespace velaro::app {

QCoro::Task<bool> confirmRecall(UiHost& ui);
// One message, on this device only.
QCoro::Task<bool> confirmDeleteMessage(UiHost& ui);
// Several items (an album), on this device only.
QCoro::Task<bool> confirmDeleteItems(UiHost& ui, qsizetype count);

}  // namespace velaro::app
