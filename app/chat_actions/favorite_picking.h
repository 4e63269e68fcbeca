#pragma once

#include <qcoro/qcorotask.h>

#include <QList>
#include <QPointer>
#include <optional>

#include "chat_actions/chat_sheets.h"
#include "favorites/favorite_actions.h"

namespace velaro::app {

// Lets the user pick favorites through the sheets and hands them to the
// chat's sendFavorites while the chat is still there; failures show.
template <class Chat>
QCoro::Task<void> pickAndSendFavorites(Chat& chat, ChatSheets& sheets, favorites::FavoriteContext context) {
  const AccountPtr account = chat.account();
  favorites::FavoritePicker pick = [&sheets, account] { return sheets.pickFavorites(account); };
  QPointer<Chat> self(&chat);
  favorites::FavoriteSend send =
      [self](QList<models::Message> messages) -> QCoro::Task<std::optional<QString>> {
    if (!self) co_return std::nullopt;
    co_return co_await self->sendFavorites(std::move(messages));
  };
  co_await favorites::pickAndSendFavorite(context, account, std::move(pick), std::move(send));
}

}  // namespace velaro::app
