#pragma once

#include <functional>

#include "chat_actions/chat_sheets.h"
#include "screens/composer/composer_devices.h"
#include "screens/kit/window_ui_host.h"

namespace velaro::app {

class LinkMetaCache;

// The chat's questions in the window's dialog layer: desktop dialogs, or the
// phone's sheets from the bottom for the burn time, the PIN and links.
class WindowChatSheets final : public ChatSheets {
 public:
  // The account's own card, made when the user shares it.
  using OwnCard = std::function<CardInfo(const AccountPtr&)>;
  enum class Form { dialogs, sheets };

  WindowChatSheets(WindowUiHost& ui, OwnCard ownCard, Form form = Form::dialogs)
      : ui_(ui), ownCard_(std::move(ownCard)), form_(form) {}

  QCoro::Task<std::optional<std::int64_t>> chooseBurnTime(std::int64_t current) override;
  QCoro::Task<std::optional<PinSeal>> setUpPin(PinSeal current, bool editing) override;
  QCoro::Task<std::optional<QString>> enterPin(QString hint, int triesLeft, bool mine) override;
  QCoro::Task<std::optional<bool>> chooseCameraMode() override;
  // The own card first, then the connected friends but the recipient in
  // the picker's order (the phone's page: by initial); a friend without a
  // username cannot be shared. The cards come in that order, whatever the
  // order of ticking.
  QCoro::Task<std::optional<QList<CardInfo>>> pickContactCards(AccountPtr account, QString recipient) override;
  QCoro::Task<std::optional<QList<models::FavItem>>> pickFavorites(AccountPtr account) override;
  // The picker dialog, which pickFavorites shows unless it was given
  // another place to pick in (the phone's favorites page).
  QCoro::Task<std::optional<QList<models::FavItem>>> pickFavoritesInDialog(AccountPtr account);
  using FavoritePick = std::function<QCoro::Task<std::optional<QList<models::FavItem>>>(AccountPtr)>;
  void pickFavoritesWith(FavoritePick pick) { favoritePick_ = std::move(pick); }
  // The link dialogs' rows name their sites from this preview cache (it
  // outlives this); none: by their hosts.
  void previewSitesFrom(LinkMetaCache* cache) { sites_ = cache; }
  QCoro::Task<std::optional<chat::LinkCompose>> composeLink(AccountPtr account, LinkForget forget) override;
  QCoro::Task<void> manageStickers(AppState& state, AccountPtr account, StickerAdd add) override;

 private:
  struct ContactPick {
    bool me = false;
    QList<FriendPtr> friends;
  };
  QCoro::Task<std::optional<ContactPick>> pickContactsInDialog(AccountPtr account, QList<FriendPtr> others);
  QCoro::Task<std::optional<ContactPick>> pickContactsOnPage(AccountPtr account, QList<FriendPtr> others);

  // The dialog in this presentation's form.
  template <typename Dialog>
  Dialog* formed(Dialog* dialog) const {
    if (form_ == Form::sheets) dialog->showAsSheet();
    return dialog;
  }

  WindowUiHost& ui_;
  OwnCard ownCard_;
  Form form_;
  FavoritePick favoritePick_;
  LinkMetaCache* sites_ = nullptr;
  SystemClipboard clipboard_;
};

}  // namespace velaro::app
