#pragma once

#include "chat_actions/chat_sheets.h"
#include "desktop/composer/composer_devices.h"
#include "desktop/desktop_ui_host.h"

namespace velaro::app {

// The chat's questions as desktop dialogs in the window's dialog layer.
// The favorites picker is not built yet: it answers as cancelled.
class DesktopChatSheets final : public ChatSheets {
 public:
  explicit DesktopChatSheets(DesktopUiHost& ui) : ui_(ui) {}

  QCoro::Task<std::optional<std::int64_t>> chooseBurnTime(std::int64_t current) override;
  QCoro::Task<std::optional<PinSeal>> setUpPin(PinSeal current, bool editing) override;
  QCoro::Task<std::optional<QString>> enterPin(QString hint, int triesLeft, bool mine) override;
  QCoro::Task<std::optional<QList<CardInfo>>> pickContactCards(AccountPtr account, QString recipient) override;
  QCoro::Task<std::optional<QList<models::FavItem>>> pickFavorites(AccountPtr account) override;
  QCoro::Task<std::optional<chat::LinkCompose>> composeLink(AccountPtr account, LinkForget forget) override;
  QCoro::Task<void> manageStickers(AppState& state, AccountPtr account, StickerAdd add) override;

 private:
  DesktopUiHost& ui_;
  DesktopClipboard clipboard_;
};

}  // namespace velaro::app
