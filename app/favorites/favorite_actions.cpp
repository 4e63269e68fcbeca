/*
 * Adds messages and notes to the favorites, removes them, and sends picked favorites into a chat.
 * The functions are coroutines that take a FavoriteContext for the app state, the UI host and the
 * test whether the page is still shown. Storage goes through the FavoriteService; adding() chooses
 * which of its calls suits the messages, and both kinds of removal go through removeAll(). Results
 * are told by say(), which tests the page at that moment, so callers may use it after any wait.
 */
#include "favorites/favorite_actions.h"

#include <algorithm>
#include <exception>

#include "links/link_rules.h"
#include "l10n/localisation.h"
#include "network/error_text.h"
#include "services/favorites/note_pack.h"
#include "ui/feedback.h"

namespace velaro::app::favorites {
namespace {

void say(const FavoriteContext& context, const QString& text) {
  if (context.shown()) showSnack(context.ui, text);
}

void sayAdded(const FavoriteContext& context, FavAddResult result) {
  switch (result) {
    case FavAddResult::added: say(context, t(QStringLiteral("已收藏"))); break;
    case FavAddResult::duplicate: say(context, t(QStringLiteral("已在收藏中"))); break;
    case FavAddResult::failed: say(context, t(QStringLiteral("收藏失败，请稍后重试"))); break;
  }
}

QString failedText(const char* pattern, const QString& reason) {
  return t(QString::fromUtf8(pattern), {{QStringLiteral("p0"), reason}});
}

// A received note is kept as its content, not as the pack file.
QCoro::Task<FavAddResult> addingNote(AppState& state, AccountPtr account, models::FavSource source, MediaInfo pack) {
  std::optional<QByteArray> bytes;
  // Only a failed opening becomes FavAddResult::failed here; an exception from storing the note
  // goes on to the caller.
  try {
    bytes = co_await state.openMedia(account, std::move(pack));
  } catch (const std::exception&) {
    co_return FavAddResult::failed;
  }
  co_return co_await state.favorites().addNoteFromBytes(account, std::move(*bytes), std::move(source));
}

QCoro::Task<FavAddResult> adding(AppState& state, AccountPtr account, models::FavSource source,
                                 QList<models::Message> messages, bool single) {
  FavoriteService& service = state.favorites();
  // The note check comes first, so a lone note pack is stored as a note whatever single says.
  // Otherwise one message with single set goes in as a viewer entry, while two messages, or one
  // without single, go through addMessages().
  const std::optional<MediaInfo> media = messages.size() == 1 ? messages.first().media() : std::nullopt;
  if (media && media->mime == QLatin1String(kNoteMime)) {
    co_return co_await addingNote(state, std::move(account), std::move(source), *media);
  }
  if (single && messages.size() == 1) co_return co_await service.addViewerEntry(account, source, messages.first());
  co_return co_await service.addMessages(account, source, messages);
}

// Deletes the favorites one after the other; the first failure stops it.
QCoro::Task<void> removeAll(FavoriteService& service, AccountPtr account, QList<models::FavItem> items) {
  for (const models::FavItem& item : items) co_await service.remove(account, item);
}

}  // namespace

FavoriteMenuEntry favoriteMenuAction(bool favorited) {
  if (favorited) return {QStringLiteral("unfavorite"), t(QStringLiteral("取消收藏"))};
  return {QStringLiteral("favorite"), t(QStringLiteral("收藏"))};
}

QCoro::Task<void> favoriteMessages(FavoriteContext context, AccountPtr account, models::FavSource source,
                                   QList<models::Message> messages, FavoriteOptions options) {
  // Worked out before the messages are moved into the task below. Progress is shown only when some
  // message has media; text alone is added without it.
  const bool withMedia = std::ranges::any_of(messages, [](const models::Message& m) { return m.media().has_value(); });
  QCoro::Task<FavAddResult> task =
      adding(context.state, std::move(account), std::move(source), std::move(messages), options.single);
  FavAddResult result = FavAddResult::failed;
  if (withMedia) {
    QCoro::Task<FavAddResult> behindProgress = withProgress(context.ui, std::move(task));
    result = co_await std::move(behindProgress);
  } else {
    result = co_await std::move(task);
  }
  if (!options.quiet) sayAdded(context, result);
}

QCoro::Task<void> favoriteNotePack(FavoriteContext context, AccountPtr account, QByteArray pack) {
  QCoro::Task<FavAddResult> adding = context.state.favorites().addNoteFromBytes(std::move(account), std::move(pack));
  sayAdded(context, co_await std::move(adding));
}

QCoro::Task<void> unfavoriteMessages(FavoriteContext context, AccountPtr account, models::FavChatKind chatKind,
                                     QString chatId, QList<QString> messageIds) {
  FavoriteService& service = context.state.favorites();
  // The list is taken once, before anything is deleted. If the second of three removals fails, the
  // first favorite is gone, the third stays, and the snack gives the reason. With no matching
  // items the removal counts as done.
  QList<models::FavItem> touched = service.itemsTouching(*account, chatKind, chatId, messageIds);
  std::exception_ptr failure;
  try {
    co_await removeAll(service, account, std::move(touched));
  } catch (...) {
    failure = std::current_exception();
  }
  if (failure) {
    say(context, failedText("操作失败：{p0}", errorText(failure)));
  } else {
    say(context, t(QStringLiteral("已取消收藏")));
  }
}

bool isFavoritedInViewer(AppState& state, const models::SubAccount& account, const models::FavSource& source,
                         const models::Message& message) {
  // The kind is worked out exactly as in unfavoriteInViewer(), so the star and the removal look up
  // favorites by the same chat, message ids and kind.
  const models::FavKind kind = models::favKindOfMessage(message, normalizeLink);
  return state.favorites().contains(account, source.chatKind, source.chatId, source.msgIds, kind);
}

// Shows no snack of its own: a failed removal is thrown to the caller, which has to report it.
QCoro::Task<void> unfavoriteInViewer(FavoriteContext context, AccountPtr account, models::FavSource source,
                                     models::Message message) {
  FavoriteService& service = context.state.favorites();
  const models::FavKind kind = models::favKindOfMessage(message, normalizeLink);
  QList<models::FavItem> items = service.itemsFor(*account, source.chatKind, source.chatId, source.msgIds, kind);
  co_await removeAll(service, std::move(account), std::move(items));
}

QCoro::Task<void> pickAndSendFavorite(FavoriteContext context, AccountPtr account, FavoritePicker pick,
                                      FavoriteSend send) {
  std::optional<QList<models::FavItem>> picked = co_await pick();
  if (!picked || picked->isEmpty() || !context.shown()) co_return;
  // The size before filtering tells whether voice items were dropped. Of three picked with one
  // voice, the snack appears and two are sent; if all were voice, the snack appears and nothing is
  // sent.
  const qsizetype before = picked->size();
  picked->removeIf([](const models::FavItem& item) { return item.isVoice(); });
  if (picked->size() < before) say(context, t(QStringLiteral("语音消息不能转发")));
  if (picked->isEmpty()) co_return;

  FavoriteService& service = context.state.favorites();
  // The lambda is a coroutine, so it takes its data as parameters, which live in the coroutine's
  // frame; captures would live in the lambda object. Items are converted one by one to keep the
  // picked order, and one failure ends the whole conversion with nothing sent.
  const auto converting = [](FavoriteService& favorites, AccountPtr owner,
                             QList<models::FavItem> items) -> QCoro::Task<QList<models::Message>> {
    QList<models::Message> messages;
    for (const models::FavItem& item : items) messages.append(co_await favorites.toForwardable(owner, item));
    co_return messages;
  };
  QCoro::Task<QList<models::Message>> task = converting(service, account, std::move(*picked));
  std::optional<QList<models::Message>> messages;
  std::exception_ptr failure;
  try {
    // Progress covers the conversion only and is over before send() starts.
    QCoro::Task<QList<models::Message>> behindProgress = withProgress(context.ui, std::move(task));
    messages = co_await std::move(behindProgress);
  } catch (...) {
    failure = std::current_exception();
  }
  if (failure) {
    say(context, failedText("发送失败：{p0}", errorText(failure)));
    co_return;
  }
  // Checked again because the conversion may have taken a while: if the page has gone, nothing is
  // sent.
  if (!context.shown()) co_return;
  // send() reports failure as a returned text, and no value means there is nothing to tell.
  const std::optional<QString> error = co_await send(std::move(*messages));
  if (error) say(context, failedText("发送失败：{p0}", *error));
}

}  // namespace velaro::app::favorites
