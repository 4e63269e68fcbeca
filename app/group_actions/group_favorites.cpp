/*
 * Ties one group to the shared favorites functions, naming each message by account, group kind,
 * gid and message id. favoriteSource describes where messages came from, and the shorter favorite
 * overload derives that source before passing on to the longer one. Adding and removing both run
 * with the context from favoriteContext, which names this object as the screen.
 */
#include "favorites/favorite_actions.h"
#include "group_actions/group_chat_actions.h"

// The favorites of a group conversation: what the menus and the media viewer
// ask and do.
namespace velaro::app {

favorites::FavoriteContext GroupChatActions::favoriteContext() {
  return favorites::FavoriteContext{.state = services_.state, .ui = services_.ui, .screen = this};
}

// One favorited message is enough, so an album counts as favorited when a single picture of it is;
// an empty list gives false.
bool GroupChatActions::isFavorited(const QList<models::Message>& messages) const {
  const favorites::FavoriteService& service = services_.state.favorites();
  return std::ranges::any_of(messages, [&](const models::Message& message) {
    return service.hasMessage(*account_, models::FavChatKind::group, group_->gid, message.id());
  });
}

models::FavSource GroupChatActions::favoriteSource(const QList<models::Message>& messages) const {
  models::FavSource source{.chatKind = models::FavChatKind::group, .chatId = group_->gid};
  for (const models::Message& message : messages) source.msgIds.append(message.id());
  // Sender and time come from the first message alone and keep their defaults for an empty list.
  if (!messages.isEmpty()) {
    const models::Message& first = messages.first();
    source.senderName = first.out() ? account_->username() : memberName(first.from());
    source.sentAt = first.at();
  }
  source.chatName = group_->name;
  return source;
}

QCoro::Task<void> GroupChatActions::favorite(QList<models::Message> messages) {
  // Built in its own statement because the next line moves the messages away, and the order in
  // which arguments are evaluated is not fixed.
  models::FavSource source = favoriteSource(messages);
  co_await favorite(std::move(messages), std::move(source));
}

QCoro::Task<void> GroupChatActions::favorite(QList<models::Message> messages, models::FavSource source) {
  const favorites::FavoriteContext context = favoriteContext();
  co_await favorites::favoriteMessages(context, account_, std::move(source), std::move(messages));
}

QCoro::Task<void> GroupChatActions::unfavorite(QList<models::Message> messages) {
  QList<QString> ids;
  for (const models::Message& message : messages) ids.append(message.id());
  const favorites::FavoriteContext context = favoriteContext();
  co_await favorites::unfavoriteMessages(context, account_, models::FavChatKind::group, group_->gid,
                                         std::move(ids));
}

}  // namespace velaro::app
