#include <QPointer>

#include "chat/message_tests.h"
#include "chat_actions/chat_actions.h"
#include "chat_actions/viewer_actions.h"
#include "l10n/localisation.h"

// The conversation's pictures and videos in the media viewer, and what the
// viewer does with the one it shows.
namespace velaro::app {

QList<ViewerEntry> ChatActions::viewerEntries() const {
  const QString friendName = contact_->displayName(t(QStringLiteral("未知用户")));
  const QString me = t(QStringLiteral("你"));
  QList<ViewerEntry> entries;
  for (const models::Message& message : conversation()->messages) {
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
  if (!isNotice()) {
    // Setting the reply focuses the composer.
    actions.reply = [self](models::Message message) -> QCoro::Task<void> {
      if (self) self->setReplying(message);
      co_return;
    };
  }
  actions.remove = [self](models::Message message, QPointF at) -> QCoro::Task<void> {
    if (self) co_await self->deleteFromViewer(std::move(message), at);
  };
  actions.favorite = [self](models::Message message) -> QCoro::Task<void> {
    if (self) co_await self->favoriteInViewer(std::move(message));
  };
  actions.isFavorited = [self](const models::Message& message) -> std::optional<bool> {
    if (!self) return std::nullopt;
    return self->isFavoritedInViewer(message);
  };
  actions.unfavorite = [self](models::Message message) -> QCoro::Task<void> {
    if (self) co_await self->unfavoriteInViewer(std::move(message));
  };
  return actions;
}

QCoro::Task<void> ChatActions::openMedia(models::Message message) {
  QCoro::Task<void> showing =
      showMediaViewer(viewer, services_.state, account_, viewerEntries(), message.id(), viewerActions());
  co_await std::move(showing);
}

QCoro::Task<void> ChatActions::deleteFromViewer(models::Message message, QPointF at) {
  QPointer<ChatActions> self(this);
  // Without the messaging engine (offline) nothing can be recalled; its
  // clock counts seconds.
  AppState& state = services_.state;
  const bool canRecall =
      state.messenger() && message.canRecall(models::timeFromMilliseconds(state.nowSeconds() * 1000));
  const std::optional<QString> chosen = co_await chooseMediaDelete(services_.ui, at, canRecall);
  if (!self || !chosen) co_return;
  if (*chosen == QLatin1String("recall")) {
    co_await recall(std::move(message));
  } else {
    co_await deleteLocal(std::move(message));
  }
}

}  // namespace velaro::app
