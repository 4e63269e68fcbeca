#pragma once

#include <qcoro/qcorotask.h>

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <cstdint>
#include <functional>
#include <optional>

#include "bindings/messaging_records.h"
#include "chat/link_compose.h"
#include "state/app_state.h"

// The questions the chat actions and the composer put to the user: dialogs
// on the desktop, sheets elsewhere. nullopt always means dismissed.
namespace velaro::app {

// The PIN that seals the next text and the hint shown with it.
struct PinSeal {
  QString pin;
  QString hint;
  bool operator==(const PinSeal&) const = default;
};

class ChatSheets {
 public:
  virtual ~ChatSheets() = default;
  // The account's sticker management: reordering, deleting, and adding
  // through add with the management view as the asking one; completes when
  // it is closed.
  using StickerAdd = std::function<QCoro::Task<void>(QPointer<QObject> asking)>;
  virtual QCoro::Task<void> manageStickers(AppState& state, AccountPtr account, StickerAdd add) = 0;
  // The burn time chosen for the next messages, in seconds (0 is off).
  virtual QCoro::Task<std::optional<std::int64_t>> chooseBurnTime(std::int64_t current) = 0;
  // The seal for the next text, starting from the one set (editing: there is
  // one); a seal with an empty PIN takes it away.
  virtual QCoro::Task<std::optional<PinSeal>> setUpPin(PinSeal current, bool editing) = 0;
  // The PIN typed to open a sealed message, as typed.
  virtual QCoro::Task<std::optional<QString>> enterPin(QString hint, int triesLeft, bool mine) = 0;
  // What the camera takes: true a video, false a photo.
  virtual QCoro::Task<std::optional<bool>> chooseCameraMode() = 0;
  // The contact cards to send to the recipient (a friend's SID).
  virtual QCoro::Task<std::optional<QList<CardInfo>>> pickContactCards(AccountPtr account,
                                                                       QString recipient) = 0;
  // A link to send, with the account's remembered links to choose from and
  // forget (each forgotten entry goes to forget); none when dismissed.
  using LinkForget = std::function<void(const models::LinkPreset&)>;
  virtual QCoro::Task<std::optional<chat::LinkCompose>> composeLink(AccountPtr account,
                                                                    LinkForget forget) = 0;
  // Favorites of the account chosen to send into the chat.
  virtual QCoro::Task<std::optional<QList<models::FavItem>>> pickFavorites(AccountPtr account) = 0;
};

}  // namespace velaro::app
