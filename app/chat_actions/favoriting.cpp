/*
 * Describes messages of this chat as a favorite source and passes it to the favorites functions,
 * which do the storing, removing and lookup. The viewer's three entry points build their source
 * through favoriteSource, so they identify a picture by the same chat, sender and message ids. The
 * chat itself is passed along as the screen of the context.
 */
#include "chat_actions/chat_actions.h"
#include "favorites/favorite_actions.h"
#include "l10n/localisation.h"

// The favorites of the chat: what the menu and the media viewer ask and do.
namespace velaro::app {

favorites::FavoriteContext ChatActions::favoriteContext() {
  return favorites::FavoriteContext{.state = services_.state, .ui = services_.ui, .screen = this};
}

// One favorited message is enough for the whole group to count, and an empty list gives false.
bool ChatActions::isFavorited(const QList<models::Message>& messages) const {
  const favorites::FavoriteService& service = services_.state.favorites();
  return std::ranges::any_of(messages, [&](const models::Message& message) {
    return service.hasMessage(*account_, models::FavChatKind::single, contact_->sid, message.id());
  });
}

// The ids of all messages are kept, but sender and time come from the first one: an album of a, b
// and c lists three ids and carries a's time. An empty list yields no ids, the friend's name and
// an unset time.
models::FavSource ChatActions::favoriteSource(const QList<models::Message>& messages) const {
  models::FavSource source{.chatKind = models::FavChatKind::single, .chatId = contact_->sid};
  for (const models::Message& message : messages) source.msgIds.append(message.id());
  const QString friendName = contact_->displayName(t(QStringLiteral("未知用户")));
  source.senderName = !messages.isEmpty() && messages.first().out() ? account_->username() : friendName;
  source.chatName = friendName;
  if (!messages.isEmpty()) source.sentAt = messages.first().at();
  return source;
}

QCoro::Task<void> ChatActions::favoriteInViewer(models::Message message) {
  QList<models::Message> messages{std::move(message)};
  // The source has to be read before the list is moved into the call below.
  models::FavSource source = favoriteSource(messages);
  const favorites::FavoriteContext context = favoriteContext();
  const favorites::FavoriteOptions options{.quiet = true, .single = true};
  co_await favorites::favoriteMessages(context, account_, std::move(source), std::move(messages), options);
}

bool ChatActions::isFavoritedInViewer(const models::Message& message) const {
  return favorites::isFavoritedInViewer(services_.state, *account_, favoriteSource({message}), message);
}

QCoro::Task<void> ChatActions::unfavoriteInViewer(models::Message message) {
  // Built from a copy, because the message itself is moved away in the last line.
  models::FavSource source = favoriteSource({message});
  const favorites::FavoriteContext context = favoriteContext();
  co_await favorites::unfavoriteInViewer(context, account_, std::move(source), std::move(message));
}

}  // namespace velaro::app
