#pragma once

#include <qcoro/qcorotask.h>

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <functional>
#include <optional>

#include "models/favorites.h"
#include "models/message.h"
#include "state/app_state.h"
#include "ui/ui_host.h"

// What the chat screens do with favorites, however they are drawn: the
// message menu's favourite entry, adding and removing from a menu or the
// media viewer, and sending chosen favorites into a chat. Each routine reads
// the state without subscribing and shows its outcome in the snack bar while
// the calling screen is still there.
namespace velaro::app::favorites {

// The screen a routine was started from.
struct FavoriteContext {
  AppState& state;
  UiHost& ui;
  // Gone: the routine shows nothing and goes no further.
  QPointer<QObject> screen;
  bool shown() const { return !screen.isNull(); }
};

// The message menu's entry: "favorite" to add, "unfavorite" when a favorite
// already holds the message.
struct FavoriteMenuEntry {
  QString id;
  QString label;
};
FavoriteMenuEntry favoriteMenuAction(bool favorited);

struct FavoriteOptions {
  bool quiet = false;   // no snack bar (the media viewer)
  bool single = false;  // one message as its own kind (the media viewer)
};

// Adds the messages as one favorite and says how it went; never throws.
QCoro::Task<void> favoriteMessages(FavoriteContext context, AccountPtr account, models::FavSource source,
                                   QList<models::Message> messages, FavoriteOptions options = {});
// A note someone shared (a note pack's bytes) as a note favorite; says how
// it went, never throws.
QCoro::Task<void> favoriteNotePack(FavoriteContext context, AccountPtr account, QByteArray pack);
// Removes every favorite of the chat that holds one of the messages.
QCoro::Task<void> unfavoriteMessages(FavoriteContext context, AccountPtr account, models::FavChatKind chatKind,
                                     QString chatId, QList<QString> messageIds);

// The media viewer's favourite button: whether the shown message is a
// favorite on its own, and removing those favorites (errors reach the viewer).
bool isFavoritedInViewer(AppState& state, const models::SubAccount& account, const models::FavSource& source,
                         const models::Message& message);
QCoro::Task<void> unfavoriteInViewer(FavoriteContext context, AccountPtr account, models::FavSource source,
                                     models::Message message);

// The favorites the user picks; none when the picker was left.
using FavoritePicker = std::function<QCoro::Task<std::optional<QList<models::FavItem>>>()>;
// Sends the messages into the chat; the failure text, or none.
using FavoriteSend = std::function<QCoro::Task<std::optional<QString>>(QList<models::Message>)>;
// Lets the user pick favorites, turns them into messages (voice messages
// stay out) and hands them to the send step.
QCoro::Task<void> pickAndSendFavorite(FavoriteContext context, AccountPtr account, FavoritePicker pick,
                                      FavoriteSend send);

}  // namespace velaro::app::favorites
