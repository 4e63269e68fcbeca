/*
 * Supplies the media viewer with the group's viewable messages and with callbacks that act on the
 * one being shown. The callbacks hold a guarded pointer to this object and test it when they run,
 * because the viewer may still call them after the conversation has closed. Replying and reacting
 * are offered only in a usable group and are tested again on use. Deleting goes through a chooser
 * to either a recall or a local removal.
 */
#include <QPointer>

#include "chat/message_tests.h"
#include "favorites/favorite_actions.h"
#include "group_actions/group_chat_actions.h"
#include "l10n/localisation.h"

// The group's pictures and videos in the media viewer, and what the viewer
// does with the one it shows.
namespace velaro::app {

QList<ViewerEntry> GroupChatActions::viewerEntries() const {
  const QString me = t(QStringLiteral("你"));
  QList<ViewerEntry> entries;
  for (const models::Message& message : group_->messages()) {
    // A blocked sender's media is left out, so paging through the viewer does not bring it up
    // either.
    if (!chat::viewableMedia(message) || senderBlocked(message)) continue;
    entries.append({.message = message, .sender = message.out() ? me : memberName(message.from())});
  }
  return entries;
}

ViewerActions GroupChatActions::viewerActions() {
  // Each lambda copies this QPointer, which turns null when the object is destroyed; a captured
  // this would dangle instead.
  QPointer<GroupChatActions> self(this);
  ViewerActions actions;
  actions.forward = [self](models::Message message) -> QCoro::Task<void> {
    if (self && self->forward) self->forward(message);
    co_return;
  };
  // Decides what the viewer is given at opening. The callbacks ask usable() again because the
  // group can be left or dissolved while the viewer is open.
  if (usable()) {
    actions.reply = [self](models::Message message) -> QCoro::Task<void> {
      if (self && self->usable()) self->setReplying(message);
      co_return;
    };
    actions.sendReply = [self](models::Message message, QString text) -> QCoro::Task<std::optional<QString>> {
      if (!self || !self->usable()) co_return std::nullopt;
      // Goes through the shared reply target, so it replaces a reply the conversation's own input
      // had pending.
      self->setReplying(message);
      co_return co_await self->sendText(std::move(text));
    };
    actions.react = [self](models::Message message, QString reaction) -> QCoro::Task<void> {
      if (self && self->usable())
        co_await self->react(message, reaction, !self->myReactions(message).contains(reaction));
    };
  }
  actions.remove = [self](models::Message message, QPointF at) -> QCoro::Task<void> {
    if (self) co_await self->deleteFromViewer(std::move(message), at);
  };
  // Calls favoriteMessages directly because favorite() has no way to pass the quiet and single
  // options. The source is taken before the list is moved.
  actions.favorite = [self](models::Message message) -> QCoro::Task<void> {
    if (!self) co_return;
    QList<models::Message> messages{std::move(message)};
    models::FavSource source = self->favoriteSource(messages);
    const favorites::FavoriteContext context = self->favoriteContext();
    const favorites::FavoriteOptions options{.quiet = true, .single = true};
    co_await favorites::favoriteMessages(context, self->account_, std::move(source), std::move(messages),
                                         options);
  };
  // None means the conversation is gone and nothing can be said, which differs from false, not
  // favorited.
  actions.isFavorited = [self](const models::Message& message) -> std::optional<bool> {
    if (!self) return std::nullopt;
    return favorites::isFavoritedInViewer(self->services_.state, *self->account_,
                                          self->favoriteSource({message}), message);
  };
  actions.unfavorite = [self](models::Message message) -> QCoro::Task<void> {
    if (!self) co_return;
    models::FavSource source = self->favoriteSource({message});
    const favorites::FavoriteContext context = self->favoriteContext();
    co_await favorites::unfavoriteInViewer(context, self->account_, std::move(source), std::move(message));
  };
  return actions;
}

QCoro::Task<void> GroupChatActions::openMedia(models::Message message) {
  QCoro::Task<void> showing =
      showMediaViewer(viewer, services_.state, account_, viewerEntries(), message.id(), viewerActions());
  co_await std::move(showing);
}

QCoro::Task<void> GroupChatActions::deleteFromViewer(models::Message message, QPointF at) {
  QPointer<GroupChatActions> self(this);
  // Judged once, when the chooser opens, on the same clock the message menu uses.
  const bool canRecall = usable() && message.canRecall(models::timeFromMilliseconds(services_.clock.nowMs()));
  const std::optional<QString> chosen = co_await chooseMediaDelete(services_.ui, at, canRecall);
  if (!self || !chosen) co_return;
  if (*chosen == QLatin1String("recall")) {
    // The chooser was already the question, so this calls recallNow; recallMessage would ask a
    // second time. Any answer other than "recall" deletes locally.
    co_await recallNow(std::move(message));
  } else {
    QList<models::Message> deleted{std::move(message)};
    co_await deleteLocal(std::move(deleted));
  }
}

}  // namespace velaro::app
