/*
 * Maps the key chosen in a menu to the chat's action, for a single message and for an album. A key
 * that matches no branch does nothing. Recall and deletion first wait for a confirmation, during
 * which the chat can disappear, so those branches check the guarded pointer before they go on.
 * Keys shared by both menus may act differently on an album, either on its first message or on the
 * whole list.
 */
#include <QPointer>

#include "chat_actions/chat_actions.h"
#include "chat_actions/message_questions.h"
#include "favorites/favorite_actions.h"

// What the message menu's answer does.
namespace velaro::app {
namespace {

const QString kReactPrefix = QStringLiteral("react:");

}  // namespace

QCoro::Task<void> ChatActions::runMessageAction(models::Message message, QString key) {
  QPointer<ChatActions> self(this);
  // The rest of the key is the reaction itself: "react:ok" toggles "ok".
  if (key.startsWith(kReactPrefix)) {
    co_await toggleReaction(std::move(message), key.mid(kReactPrefix.size()));
  } else if (key == QLatin1String("reply")) {
    setReplying(message);
  } else if (key == QLatin1String("edit")) {
    co_await edit(std::move(message));
  } else if (key == QLatin1String("copy")) {
    co_await copyContent(message.text());
  } else if (key == QLatin1String("copyTranslation")) {
    co_await copyContent(message.tr());
  } else if (key == QLatin1String("copyTranscript")) {
    co_await copyContent(message.stt());
  } else if (key == QLatin1String("translate")) {
    co_await translate(std::move(message));
  } else if (key == QLatin1String("transcribe")) {
    co_await transcribe(std::move(message));
  } else if (key == QLatin1String("sticker")) {
    co_await addSticker(std::move(message));
  } else if (key == QLatin1String("download")) {
    co_await download(std::move(message));
  } else if (key == QLatin1String("forward")) {
    if (forward) forward(message);
  } else if (key == QLatin1String("favorite")) {
    // The list is needed twice, first to describe the source and then as the content to store, so
    // it is moved only in the final call.
    QList<models::Message> messages{message};
    models::FavSource source = favoriteSource(messages);
    const favorites::FavoriteContext context = favoriteContext();
    co_await favorites::favoriteMessages(context, account_, std::move(source), std::move(messages));
  } else if (key == QLatin1String("unfavorite")) {
    QList<QString> ids{message.id()};
    const favorites::FavoriteContext context = favoriteContext();
    co_await favorites::unfavoriteMessages(context, account_, models::FavChatKind::single, contact_->sid,
                                           std::move(ids));
  } else if (key == QLatin1String("pin")) {
    // The wanted state is worked out when the entry is run, by reversing the current one: a pinned
    // message is unpinned and an unpinned one is pinned.
    co_await pinMessage(message, !conversation()->isPinned(message.id()));
  } else if (key == QLatin1String("recall")) {
    // Nothing is recalled unless the user agrees and the chat still exists after the question.
    const bool confirmed = co_await confirmRecall(services_.ui);
    if (confirmed && self) co_await recall(std::move(message));
  } else if (key == QLatin1String("delete")) {
    const bool confirmed = co_await confirmDeleteMessage(services_.ui);
    if (confirmed && self) co_await deleteLocal(std::move(message));
  }
}

QCoro::Task<void> ChatActions::runAlbumAction(QList<models::Message> album, QString key) {
  if (album.isEmpty()) co_return;
  QPointer<ChatActions> self(this);
  // A copy of its own, so it stays valid whatever happens to the album list.
  const models::Message first = album.first();
  // Reactions and replies need a single target, so the first message stands for the album.
  if (key.startsWith(kReactPrefix) || key == QLatin1String("reply")) {
    co_await runMessageAction(first, std::move(key));
  } else if (key == QLatin1String("forward")) {
    if (forwardAll) forwardAll(album);
  } else if (key == QLatin1String("favorite")) {
    // Only messages that can be forwarded are stored: from four with one that cannot, three become
    // the favorite. The source is built after this filter, so its ids, sender and time match what
    // is stored.
    album.removeIf([](const models::Message& message) { return !message.canForward(); });
    if (album.isEmpty()) co_return;
    models::FavSource source = favoriteSource(album);
    const favorites::FavoriteContext context = favoriteContext();
    co_await favorites::favoriteMessages(context, account_, std::move(source), std::move(album));
  } else if (key == QLatin1String("unfavorite")) {
    QList<QString> ids;
    // No filter here: the ids of all messages are passed, including those that favoriting would
    // leave out.
    for (const models::Message& message : album) ids.append(message.id());
    const favorites::FavoriteContext context = favoriteContext();
    co_await favorites::unfavoriteMessages(context, account_, models::FavChatKind::single, contact_->sid,
                                           std::move(ids));
  } else if (key == QLatin1String("delete")) {
    // The question names the number of items, so the size is read before the list is moved into
    // the deletion.
    const bool confirmed = co_await confirmDeleteItems(services_.ui, album.size());
    if (confirmed && self) co_await deleteLocal(std::move(album));
  }
}

}  // namespace velaro::app
