#pragma once

#include <qcoro/qcorotask.h>

#include <QByteArray>
#include <QList>
#include <QString>
#include <functional>

#include "favorites/favorite_actions.h"
#include "models/favorites.h"
#include "models/message.h"

// Opening and forwarding one favorite, shared by the favorites screens and
// the note editor.
namespace velaro::app::favorites {

// One incoming message per media item, as the media viewer and the album
// page show them ("<favorite id>#<position>"); never stored or sent.
QList<models::Message> favMessages(const models::FavItem& item);

// The viewer's loaders for the favorite's media: the plaintext, or the
// plaintext as a file in a new folder of the caller's. A media item the
// favorite does not hold is an error.
using FavBytesLoader = std::function<QCoro::Task<QByteArray>(MediaInfo)>;
using FavFileLoader = std::function<QCoro::Task<QString>(MediaInfo)>;
FavBytesLoader favOpener(AppState& state, AccountPtr account, models::FavItem item);
FavFileLoader favFileOpener(AppState& state, AccountPtr account, models::FavItem item);

// Turns the favorite into new messages behind the progress and hands them
// to the forward picker; a voice message is refused.
QCoro::Task<void> forwardFavorite(FavoriteContext context, AccountPtr account, models::FavItem item);

}  // namespace velaro::app::favorites
