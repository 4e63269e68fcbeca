/*
 * Serves favorites where none can be stored: no method reads the account or keeps state, so calls
 * need no order. Adding answers failed, loading and deleting finish quietly, and what would have
 * to return stored content throws StateError. As the methods are coroutines, that exception
 * reaches the caller when it awaits the task, not at the call itself.
 */
#include "runtime/errors.h"
#include "services/favorites/favorite_service.h"

namespace velaro::app::favorites {

QCoro::Task<void> NoFavoriteService::load(AccountPtr) { co_return; }

QCoro::Task<FavAddResult> NoFavoriteService::addMessages(AccountPtr, models::FavSource, QList<models::Message>) {
  co_return FavAddResult::failed;
}

QCoro::Task<FavAddResult> NoFavoriteService::addViewerEntry(AccountPtr, models::FavSource, models::Message) {
  co_return FavAddResult::failed;
}

QCoro::Task<FavAddResult> NoFavoriteService::addNoteFromBytes(AccountPtr, QByteArray,
                                                             std::optional<models::FavSource>) {
  co_return FavAddResult::failed;
}

QCoro::Task<models::FavItem> NoFavoriteService::saveNote(AccountPtr, models::NoteDoc, std::optional<models::FavItem>,
                                                        std::map<QString, QByteArray>) {
  throw StateError(QStringLiteral("favorites unavailable"));
  // Never reached, yet it must stay: without a co_ keyword in the body this would be a plain
  // function that throws at the call instead of through its task.
  co_return {};
}

QCoro::Task<void> NoFavoriteService::dropNoteFiles(AccountPtr, QSet<QString>) { co_return; }

QCoro::Task<models::FavItem> NoFavoriteService::setNotePublic(AccountPtr, models::FavItem item, bool isPublic) {
  // Only the by-value copy changes; nothing is saved, so the new flag lives no longer than the
  // returned item.
  item.isPublic = isPublic;
  co_return item;
}

QCoro::Task<void> NoFavoriteService::remove(AccountPtr, models::FavItem, bool) { co_return; }

QCoro::Task<void> NoFavoriteService::dropRecalled(AccountPtr, models::FavChatKind, QString, QString) { co_return; }

QCoro::Task<QList<models::Message>> NoFavoriteService::toForwardable(AccountPtr, models::FavItem) {
  throw StateError(QStringLiteral("favorites unavailable"));
  co_return {};
}

QCoro::Task<QByteArray> NoFavoriteService::openMedia(AccountPtr, models::FavMedia) {
  throw StateError(QStringLiteral("favorites unavailable"));
  co_return {};
}

QCoro::Task<QString> NoFavoriteService::openMediaFile(AccountPtr, models::FavMedia) {
  throw StateError(QStringLiteral("favorites unavailable"));
  co_return {};
}

QCoro::Task<QByteArray> NoFavoriteService::openNoteFile(AccountPtr, QString) {
  throw StateError(QStringLiteral("favorites unavailable"));
  co_return {};
}

}  // namespace velaro::app::favorites
