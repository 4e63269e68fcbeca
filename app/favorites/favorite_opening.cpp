#include "favorites/favorite_opening.h"

#include <exception>

#include "forwarding/forward_hooks.h"
#include "l10n/localisation.h"
#include "network/error_text.h"
#include "runtime/errors.h"
#include "ui/feedback.h"

namespace velaro::app::favorites {
namespace {

// The favorite's copy of the media item the viewer asks for.
const models::FavMedia& favoriteMediaFor(const models::FavItem& item, const MediaInfo& media) {
  for (const models::FavMedia& held : item.media) {
    if (held.info.url == media.url) return held;
  }
  throw StateError(QStringLiteral("favorite file missing"));
}

}  // namespace

QList<models::Message> favMessages(const models::FavItem& item) {
  const models::Time at = item.source ? item.source->sentAt : item.createdAt;
  QList<models::Message> messages;
  for (qsizetype i = 0; i < item.media.size(); ++i) {
    messages.append(models::Message(
        {.id = item.id + u'#' + QString::number(i), .out = false, .at = at, .media = item.media[i].info}));
  }
  return messages;
}

FavBytesLoader favOpener(AppState& state, AccountPtr account, models::FavItem item) {
  return [&state, account = std::move(account), item = std::move(item)](MediaInfo media) -> QCoro::Task<QByteArray> {
    const models::FavMedia held = favoriteMediaFor(item, media);
    co_return co_await state.favorites().openMedia(account, held);
  };
}

FavFileLoader favFileOpener(AppState& state, AccountPtr account, models::FavItem item) {
  return [&state, account = std::move(account), item = std::move(item)](MediaInfo media) -> QCoro::Task<QString> {
    const models::FavMedia held = favoriteMediaFor(item, media);
    co_return co_await state.favorites().openMediaFile(account, held);
  };
}

QCoro::Task<void> forwardFavorite(FavoriteContext context, AccountPtr account, models::FavItem item) {
  if (item.isVoice()) {
    if (context.shown()) showSnack(context.ui, t(QStringLiteral("语音消息不能转发")));
    co_return;
  }
  QCoro::Task<QList<models::Message>> converting = context.state.favorites().toForwardable(account, std::move(item));
  std::optional<QList<models::Message>> messages;
  std::exception_ptr failure;
  try {
    QCoro::Task<QList<models::Message>> behindProgress = withProgress(context.ui, std::move(converting));
    messages = co_await std::move(behindProgress);
  } catch (...) {
    failure = std::current_exception();
  }
  if (!context.shown()) co_return;
  if (failure) {
    showSnack(context.ui, t(QStringLiteral("转发失败：{p0}"), {{QStringLiteral("p0"), errorText(failure)}}));
    co_return;
  }
  if (const auto& openAll = forwardHooks().openAll) openAll(context.screen.data(), std::move(account), std::move(*messages));
}

}  // namespace velaro::app::favorites
