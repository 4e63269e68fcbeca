#pragma once

#include <qcoro/qcorotask.h>

#include <QPointer>

#include "desktop/home/home_model.h"
#include "state/app_state.h"
#include "ui/ui_host.h"

// What the moments column's rows and the moment's pane both do with a
// moment. Each shows its own failure and ends quietly once `context` (the
// view that started it) is gone.
namespace velaro::app {

// Asks first. An own moment is deleted for every viewer, someone else's only
// hidden here; the pane showing it closes.
QCoro::Task<void> removeMomentAsked(AppState& state, UiHost& ui, HomeModel& home, QPointer<QObject> context,
                                    AccountPtr account, models::Moment moment);
// Likes or unlikes; a second toggle of the same moment while one runs does nothing.
QCoro::Task<void> toggleMomentLike(AppState& state, UiHost& ui, QPointer<QObject> context, AccountPtr account,
                                   models::Moment moment);
// Asks, then withdraws the account's own comment.
QCoro::Task<void> deleteMomentComment(AppState& state, UiHost& ui, QPointer<QObject> context,
                                      AccountPtr account, models::Moment moment,
                                      models::MomentComment comment);
// The pane key of a moment's page.
QStringList momentPaneKey(const models::Moment& moment);

}  // namespace velaro::app
