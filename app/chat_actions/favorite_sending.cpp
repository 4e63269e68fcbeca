/*
 * Sends chosen favorites into the chat one at a time, in list order, and stops at the first
 * failure with the text to show; nullopt means that none was reported. The account, contact,
 * notice and reply are copied before the first await, so the loop goes on without reading this
 * object's members. The pending uploads are looked up by a key made from the same contact and
 * notice.
 */
#include <QPointer>
#include <exception>

#include "chat_actions/chat_actions.h"
#include "chat_actions/favorite_picking.h"
#include "favorites/favorite_actions.h"
#include "media/outbox_target.h"
#include "network/error_text.h"

// Favorites sent into the chat, and the chat's pending uploads.
namespace velaro::app {

QCoro::Task<void> ChatActions::sendFavorite() {
  const favorites::FavoriteContext context = favoriteContext();
  co_await pickAndSendFavorites(*this, services_.sheets, context);
}

QCoro::Task<std::optional<QString>> ChatActions::sendFavorites(QList<models::Message> favorites) {
  AppState& state = services_.state;
  QPointer<ChatActions> self(this);
  const AccountPtr account = account_;
  const FriendPtr contact = contact_;
  const QString notice = noticeId_;
  QString reply = replyId();
  for (const models::Message& favorite : favorites) {
    // Cleared on each round, so the check at the end of the round sees only what this favorite
    // caused.
    state.clearLastError();
    if (!favorite.media()) {
      TextSendOptions send{
          .link = favorite.link(), .location = favorite.location(), .noticeId = notice, .replyTo = reply};
      co_await state.sendText(account, contact, favorite.text(), send);
    } else {
      std::exception_ptr failure;
      try {
        const MediaSendOptions send{.replyTo = reply};
        co_await state.sendUploadedFile(account, contact, *favorite.media(), notice, send);
      } catch (...) {
        failure = std::current_exception();
      }
      if (failure) co_return errorText(failure);
    }
    // Sending can fail without throwing, in which case the error is left in the state.
    if (state.lastError()) co_return std::optional<QString>(state.lastError());
    // Only the first message sent carries the reply: of three favorites, the first answers the
    // quoted message and the other two are plain.
    reply.clear();
  }
  // Reached only when the loop ran through; an earlier return leaves the reply as it was.
  if (self) replied(std::nullopt);
  co_return std::nullopt;
}

QList<chat::OutboxRow> ChatActions::pendingOutbox() const {
  const media::OutboxTarget target =
      media::FriendTarget{.contact = contact_, .noticeId = noticeId_, .replyId = {}};
  return chat::groupOutbox(services_.state.outbox().itemsFor(media::convKey(target, *account_)));
}

}  // namespace velaro::app
