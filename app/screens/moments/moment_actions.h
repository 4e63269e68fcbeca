#pragma once

#include <qcoro/qcorotask.h>

#include <QPointer>

#include "chat_actions/viewer_actions.h"
#include "reports/reporters.h"
#include "screens/home/home_model.h"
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
// The menu of a moment at the point: "举报" for someone else's, then
// "删除" (asked first, as removeMomentAsked).
QCoro::Task<void> momentMenu(AppState& state, UiHost& ui, HomeModel& home, UserReporter& reports,
                             QPointer<QObject> context, AccountPtr account, models::Moment moment, QPointF at);
// Likes or unlikes; a second toggle of the same moment while one runs does nothing.
QCoro::Task<void> toggleMomentLike(AppState& state, UiHost& ui, QPointer<QObject> context, AccountPtr account,
                                   models::Moment moment);
// Asks, then withdraws the account's own comment.
QCoro::Task<void> deleteMomentComment(AppState& state, UiHost& ui, QPointer<QObject> context,
                                      AccountPtr account, models::Moment moment,
                                      models::MomentComment comment);
// The moment's pictures and videos in the media viewer, from the item at
// index; its one action forwards the item shown. Nothing without a viewer.
QCoro::Task<void> openMomentMedia(AppState& state, MediaViewerHost* viewer, QPointer<QObject> context,
                                  AccountPtr account, models::Moment moment, int index);
// The pane key of a moment's page.
QStringList momentPaneKey(const models::Moment& moment);
// Closes the page of the key where it shows: the home's pane on the
// desktop, the top of the page stack on mobile.
void closeMomentPage(HomeModel& home, const QStringList& key);

}  // namespace velaro::app
