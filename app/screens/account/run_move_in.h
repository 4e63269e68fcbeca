#pragma once

#include <qcoro/qcorotask.h>

#include <QObject>
#include <QPointer>

#include "screens/account/account_moves.h"
#include "ui/ui_host.h"

namespace velaro::app {

// The new device's side of a move: opens the code, asks before importing,
// imports, has the relay's file deleted once something was imported and
// shows the outcome. Shows nothing once the page is gone. True when at
// least one account was imported.
QCoro::Task<bool> runMoveIn(UiHost& ui, AccountMoves& moves, MasterPtr identity, QString code,
                            QPointer<QObject> page);

// The outcome's lines, each only when its count is above 0.
QString moveInOutcome(const AccountImportResult& result);

}  // namespace velaro::app
