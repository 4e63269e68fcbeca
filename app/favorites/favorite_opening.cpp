/*
 * Opens a favorite in the view its kind calls for, or turns it into new messages to forward.
 * favMessages gives the viewer and the album page messages built for display, and the loaders go
 * the other way: from the media info a view asks for back to the favorite's own media, which the
 * favorites service then opens. openFavorite chooses the view, and its album branch leads on into
 * showFavoriteMedia when an item is tapped. Loaders and album callback hold the app state by
 * reference, so it must outlive the views; the account and the favorite are captured by value.
 */
#include "favorites/favorite_opening.h"

#include <algorithm>
#include <exception>

#include "forwarding/forward_hooks.h"
#include "l10n/localisation.h"
#include "network/error_text.h"
#include "runtime/detached.h"
#include "runtime/errors.h"
#include "ui/feedback.h"

namespace velaro::app::favorites {
namespace {

// The favorite's copy of the media item the viewer asks for.
const models::FavMedia& favoriteMediaFor(const models::FavItem& item, const MediaInfo& media) {
  // The url alone decides the match, so of two media items with the same url the first is taken.
  for (const models::FavMedia& held : item.media) {
    if (held.info.url == media.url) return held;
  }
  throw StateError(QStringLiteral("favorite file missing"));
}

}  // namespace

QList<models::Message> favMessages(const models::FavItem& item) {
  // A favorite without a source has no time of sending, so the time it was made stands in.
  const models::Time at = item.source ? item.source->sentAt : item.createdAt;
  QList<models::Message> messages;
  for (qsizetype i = 0; i < item.media.size(); ++i) {
    // The third item of favorite "f1" gets the id "f1#2". The position makes the ids differ within
    // one favorite, and openFavorite finds a tapped album item by this id.
    messages.append(models::Message(
        {.id = item.id + u'#' + QString::number(i), .out = false, .at = at, .media = item.media[i].info}));
  }
  return messages;
}

FavBytesLoader favOpener(AppState& state, AccountPtr account, models::FavItem item) {
  // The captures live in the closure, not in the coroutine's frame, so the loader has to outlive a
  // load that still uses them.
  return [&state, account = std::move(account), item = std::move(item)](MediaInfo media) -> QCoro::Task<QByteArray> {
    // A copy in the coroutine's own frame, so the media stays valid across the wait. When the
    // favorite does not hold the item, the error thrown here reaches whoever awaits the load.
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

QCoro::Task<void> showFavoriteMedia(MediaViewerHost* viewer, AppState& state, AccountPtr account,
                                    models::FavItem item, int index, FavoriteStep forward) {
  // With three media items the indexes 0 to 2 pass; a favorite without media opens nothing at any
  // index.
  if (!viewer || index < 0 || index >= item.media.size()) co_return;
  const QString sender = item.source ? item.source->senderName : QString();
  QList<ViewerEntry> entries;
  for (const models::Message& message : favMessages(item)) entries.append({message, sender});
  ViewerActions actions;
  // The viewer passes the message on screen, but the step gets the whole favorite. Without a step
  // the action stays unset.
  if (forward) actions.forward = [forward, item](models::Message) { return forward(item); };
  MediaViewerRequest request{.entries = std::move(entries),
                             .initial = index,
                             .actions = std::move(actions),
                             .open = favOpener(state, account, item),
                             .openFile = favFileOpener(state, account, item)};
  co_await viewer->showMediaViewer(std::move(request));
}

QCoro::Task<void> openFavorite(FavoriteContext context, AccountPtr account, models::FavItem item,
                               FavoriteShows shows, FavoriteStep forward, FavoriteStep openNote) {
  switch (item.kind) {
    case models::FavKind::text:
    case models::FavKind::link:
      if (shows.showText) co_await shows.showText(std::move(item));
      break;
    case models::FavKind::image:
    case models::FavKind::video:
      co_await showFavoriteMedia(shows.viewer, context.state, std::move(account), std::move(item), 0,
                                 std::move(forward));
      break;
    case models::FavKind::album: {
      if (!shows.albums || item.media.isEmpty()) break;
      // Taken out as locals so that openItem captures the viewer and the state themselves, not
      // this coroutine's parameters, which end with its frame.
      MediaViewerHost* viewer = shows.viewer;
      AppState& state = context.state;
      AlbumPageRequest request{.messages = favMessages(item),
                               .senderName = item.source ? item.source->senderName : QString(),
                               .open = favOpener(state, account, item)};
      request.openItem = [viewer, &state, account, item, forward](models::Message message, std::function<void()>) {
        const QList<models::Message> messages = favMessages(item);
        // favMessages gives the same ids each time for the same favorite, so the id is enough to
        // find the place: "f1#2" is found at index 2. An id that is not found opens the first
        // item.
        const auto at = std::ranges::find(messages, message.id(), &models::Message::id);
        const int index = at == messages.end() ? 0 : static_cast<int>(at - messages.begin());
        // The callback returns nothing that could be awaited, so the viewer runs detached, with
        // its own copies of the account and the favorite.
        startDetached(showFavoriteMedia(viewer, state, account, item, index, forward), QStringLiteral("album item"));
      };
      if (forward) request.forwardAll = [forward, item] { startDetached(forward(item), QStringLiteral("forward")); };
      co_await shows.albums->showAlbumPage(std::move(request));
      break;
    }
    case models::FavKind::file:
      if (shows.shareFile) co_await shows.shareFile(std::move(item));
      break;
    case models::FavKind::location:
      if (shows.locations && item.loc) co_await shows.locations->showLocation(*item.loc);
      break;
    case models::FavKind::note:
      if (openNote) co_await openNote(std::move(item));
      break;
    case models::FavKind::audio:
      break;
  }
}

QCoro::Task<void> forwardFavorite(FavoriteContext context, AccountPtr account, models::FavItem item) {
  // Refused before the conversion starts, so no progress appears for a voice message.
  if (item.isVoice()) {
    if (context.shown()) showSnack(context.ui, t(QStringLiteral("语音消息不能转发")));
    co_return;
  }
  QCoro::Task<QList<models::Message>> converting = context.state.favorites().toForwardable(account, std::move(item));
  std::optional<QList<models::Message>> messages;
  // Kept beyond the catch block so that the check of the screen comes before either outcome: once
  // the screen is gone, neither the error text nor the forward picker appears.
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
  // A failed conversion has returned above, so messages holds a value here. The hook is looked up
  // after the wait, which makes it the one in place now; an empty one forwards nothing.
  if (const auto& openAll = forwardHooks().openAll) openAll(context.screen.data(), std::move(account), std::move(*messages));
}

}  // namespace velaro::app::favorites
