#pragma once

#include <qcoro/qcorotask.h>

#include <QByteArray>
#include <QList>
#include <QString>
#include <functional>

#include "chat_actions/album_pages.h"
#include "chat_actions/viewer_actions.h"
#include "favorites/favorite_actions.h"
#include "models/favorites.h"
#include "models/message.h"
#include "places/location_viewer.h"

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

// What a favorite's page or list does with the favorite it was given.
using FavoriteStep = std::function<QCoro::Task<void>(models::FavItem)>;

// The media viewer over the favorite's pictures and videos, at the index;
// its one action forwards the favorite. Nothing without a viewer.
QCoro::Task<void> showFavoriteMedia(MediaViewerHost* viewer, AppState& state, AccountPtr account,
                                    models::FavItem item, int index, FavoriteStep forward);

// Where the kinds open; a missing one opens nothing.
struct FavoriteShows {
  MediaViewerHost* viewer = nullptr;
  AlbumPages* albums = nullptr;
  LocationViewer* locations = nullptr;
  FavoriteStep showText;   // the text and link page
  FavoriteStep shareFile;  // hands the file to the system
};

// Opens the favorite by its kind: a text or link on its page, pictures and
// videos in the viewer, an album on its page, a file to the system, a
// place on its page, a note through openNote; a voice clip plays on its
// card instead, so it opens nothing here.
QCoro::Task<void> openFavorite(FavoriteContext context, AccountPtr account, models::FavItem item,
                               FavoriteShows shows, FavoriteStep forward, FavoriteStep openNote);

// Turns the favorite into new messages behind the progress and hands them
// to the forward picker; a voice message is refused.
QCoro::Task<void> forwardFavorite(FavoriteContext context, AccountPtr account, models::FavItem item);

}  // namespace velaro::app::favorites
