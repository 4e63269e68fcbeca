#pragma once

#include <qcoro/qcorotask.h>

#include "favorites/favorite_actions.h"
#include "screens/home/home_model.h"
#include "ui/ui_host.h"

namespace velaro::app {

// The pane key a favorite is shown under.
QStringList favoritePaneKey(const QString& favoriteId);

// "删除这条收藏？": the question before a favorite goes.
ConfirmRequest favoriteDeleteQuestion();

// Asks, deletes the favorite with its files and clears the pane when it
// shows that favorite. A failed save keeps the favorite and the pane.
QCoro::Task<void> deleteFavorite(favorites::FavoriteContext context, HomeModel& home, AccountPtr account,
                                 models::FavItem item);

}  // namespace velaro::app
