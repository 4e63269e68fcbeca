/*
 * Collects the chat's viewable media, equips the media viewer with callbacks into the chat and
 * opens albums on a page of their own. The callbacks may outlive the chat, so they hold a QPointer
 * and do nothing once it is gone. An item opened from an album comes back through openMedia with a
 * leave function, which is run before the actions that lead away from the album. Deleting from the
 * viewer or the album page asks the user first and then uses the chat's recall or local deletion.
 */
#include <QPointer>

#include "chat/message_tests.h"
#include "chat_actions/chat_actions.h"
#include "chat_actions/message_questions.h"
#include "chat_actions/viewer_actions.h"
#include "l10n/localisation.h"
#include "runtime/detached.h"

// The conversation's pictures and videos in the media viewer, and what the
// viewer does with the one it shows.
namespace velaro::app {

QList<ViewerEntry> ChatActions::viewerEntries() const {
  const QString friendName = contact_->displayName(t(QStringLiteral("未知用户")));
  const QString me = t(QStringLiteral("你"));
  QList<ViewerEntry> entries;
  for (const models::Message& message : conversation()->messages()) {
    // Keeps the viewer within one stream: messages whose notice differs from this chat's are left
    // out, as is anything without viewable media.
    if (message.notice() != noticeId_ || !chat::viewableMedia(message)) continue;
    entries.append({.message = message, .sender = message.out() ? me : friendName});
  }
  return entries;
}

ViewerActions ChatActions::viewerActions() {
  QPointer<ChatActions> self(this);
  ViewerActions actions;
  actions.forward = [self](models::Message message) -> QCoro::Task<void> {
    if (self && self->forward) self->forward(message);
    co_return;
  };
  // In a notice both reply callbacks stay empty, which is why openMedia tests them before
  // wrapping.
  if (!isNotice()) {
    // Setting the reply focuses the composer.
    actions.reply = [self](models::Message message) -> QCoro::Task<void> {
      if (self) self->setReplying(message);
      co_return;
    };
    actions.sendReply = [self](models::Message message, QString text) -> QCoro::Task<std::optional<QString>> {
      // A vanished chat gives nullopt, the same answer as when there is no error text to show.
      if (!self) co_return std::nullopt;
      self->setReplying(message);
      co_return co_await self->sendText(std::move(text));
    };
  }
  actions.react = [self](models::Message message, QString reaction) -> QCoro::Task<void> {
    if (self) co_await self->toggleReaction(std::move(message), std::move(reaction));
  };
  actions.remove = [self](models::Message message, QPointF at) -> QCoro::Task<void> {
    if (self) co_await self->deleteFromViewer(std::move(message), at);
  };
  actions.favorite = [self](models::Message message) -> QCoro::Task<void> {
    if (self) co_await self->favoriteInViewer(std::move(message));
  };
  // Three answers are possible: nullopt when the chat is gone, otherwise whether the item is a
  // favorite.
  actions.isFavorited = [self](const models::Message& message) -> std::optional<bool> {
    if (!self) return std::nullopt;
    return self->isFavoritedInViewer(message);
  };
  actions.unfavorite = [self](models::Message message) -> QCoro::Task<void> {
    if (self) co_await self->unfavoriteInViewer(std::move(message));
  };
  return actions;
}

QCoro::Task<void> ChatActions::openMedia(models::Message message, std::function<void()> leave) {
  ViewerActions actions = viewerActions();
  // The wrappers capture a copy of the earlier callback before replacing it, so each runs leave
  // and then the original. Without a leave function the callbacks stay as they are.
  if (leave) {
    if (actions.reply) {
      actions.reply = [leave, reply = actions.reply](models::Message shown) {
        leave();
        return reply(std::move(shown));
      };
    }
    if (actions.sendReply) {
      actions.sendReply = [leave, send = actions.sendReply](models::Message shown, QString text) {
        leave();
        return send(std::move(shown), std::move(text));
      };
    }
    // Needs no test, because viewerActions sets remove for every chat.
    actions.remove = [leave, remove = actions.remove](models::Message shown, QPointF at) {
      leave();
      return remove(std::move(shown), at);
    };
  }
  QCoro::Task<void> showing =
      showMediaViewer(viewer, services_.state, account_, viewerEntries(), message.id(), std::move(actions));
  co_await std::move(showing);
}

// Takes the guarded pointer as a parameter instead of relying on this, because the page can call
// it after the chat has gone. The result is true only when the user confirmed and the deletion was
// run; a refusal or a vanished chat gives false.
QCoro::Task<bool> ChatActions::removeAlbum(QPointer<ChatActions> self, QList<models::Message> album) {
  if (!self) co_return false;
  const bool confirmed = co_await confirmDeleteItems(self->services_.ui, album.size());
  if (!confirmed || !self) co_return false;
  co_await self->deleteLocal(std::move(album));
  co_return true;
}

QCoro::Task<void> ChatActions::openAlbum(QList<models::Message> album, int index) {
  if (!albums || album.isEmpty()) co_return;
  QPointer<ChatActions> self(this);
  AppState& state = services_.state;
  const AccountPtr account = account_;
  // A separate copy is filtered, so the page still shows the full album: of five messages with one
  // that cannot be forwarded, five are shown and four can be saved.
  QList<models::Message> forwardable = album;
  forwardable.removeIf([](const models::Message& message) { return !message.canForward(); });
  AlbumPageRequest request{
      .messages = album,
      .senderName = contact_->displayName(t(QStringLiteral("未知用户"))),
      .initial = index,
      .open = [&state, account](MediaInfo media) { return state.openMedia(account, std::move(media)); },
      .openItem =
          [self](models::Message message, std::function<void()> leave) {
            if (self) startDetached(self->openMedia(std::move(message), std::move(leave)), QStringLiteral("album item"));
          },
      .saveable = forwardable,
  };
  // Left unset when no message can be forwarded.
  if (!forwardable.isEmpty()) {
    request.forwardAll = [self, album] {
      if (self && self->forwardAll) self->forwardAll(album);
    };
  }
  // The lambda merely starts the coroutine, which receives its own copies of the pointer and the
  // album and so does not depend on the lambda's captures.
  request.remove = [self, album] { return removeAlbum(self, album); };
  co_await albums->showAlbumPage(std::move(request));
}

QCoro::Task<void> ChatActions::deleteFromViewer(models::Message message, QPointF at) {
  QPointer<ChatActions> self(this);
  // Without the messaging engine (offline) nothing can be recalled; its
  // clock counts seconds.
  AppState& state = services_.state;
  // The messenger test comes first and short-circuits the rest. Seconds are scaled to the
  // milliseconds the conversion expects: 90 becomes 90000.
  const bool canRecall =
      state.messenger() && message.canRecall(models::timeFromMilliseconds(state.nowSeconds() * 1000));
  const std::optional<QString> chosen = co_await chooseMediaDelete(services_.ui, at, canRecall);
  // The chat may have gone while the question was open, so it is checked together with the answer
  // before any member is used.
  if (!self || !chosen) co_return;
  // Every answer other than "recall" deletes locally.
  if (*chosen == QLatin1String("recall")) {
    co_await recall(std::move(message));
  } else {
    co_await deleteLocal(std::move(message));
  }
}

}  // namespace velaro::app
