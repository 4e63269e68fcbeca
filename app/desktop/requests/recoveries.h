#pragma once

#include <qcoro/qcorotask.h>

#include "state/app_state.h"
#include "ui/ui_host.h"

// Confirming the requests by which friends restore the friendship after
// this account moved to a new device. Success shows nothing and opens
// nothing; a failure is told while the page it started from (nullptr: the
// window) is still there.
namespace velaro::app {

QCoro::Task<void> acceptRecovery(AppState& state, UiHost& ui, AccountPtr account, models::FriendRequest request,
                                 const QObject* page);
// "全部确认": each one is tried, and the first failure is told once at the end.
QCoro::Task<void> acceptAllRecoveries(AppState& state, UiHost& ui, AccountPtr account, const QObject* page);

}  // namespace velaro::app
