#include <algorithm>

#include "services/favorites/favorite_service.h"

// The favorite service's reads of an account's list.
namespace velaro::app::favorites {
namespace {

using models::FavItem;

bool fromChat(const FavItem& item, models::FavChatKind chatKind, const QString& chatId) {
  return item.source && item.source->chatKind == chatKind && item.source->chatId == chatId;
}

bool madeOf(const FavItem& item, models::FavChatKind chatKind, const QString& chatId, const QList<QString>& messageIds,
            models::FavKind kind) {
  return fromChat(item, chatKind, chatId) && item.source->msgIds == messageIds && item.kind == kind;
}

bool touches(const FavItem& item, models::FavChatKind chatKind, const QString& chatId,
             const QList<QString>& messageIds) {
  return fromChat(item, chatKind, chatId) &&
         std::ranges::any_of(messageIds, [&](const QString& id) { return item.source->msgIds.contains(id); });
}

// The texts a search looks in.
QList<QString> searchedTexts(const FavItem& item) {
  QList<QString> texts{item.text};
  for (const models::FavMedia& media : item.media) texts.append(media.info.name);
  if (item.source) texts << item.source->senderName << item.source->chatName;
  if (item.note) texts.append(item.note->plainText());
  if (item.loc) texts << item.loc->name << item.loc->addr;
  return texts;
}

}  // namespace

bool matches(FavFilter filter, models::FavKind kind) {
  using models::FavKind;
  switch (filter) {
    case FavFilter::link: return kind == FavKind::link;
    case FavFilter::media: return kind == FavKind::image || kind == FavKind::video || kind == FavKind::album;
    case FavFilter::file: return kind == FavKind::file;
    case FavFilter::audio: return kind == FavKind::audio;
    case FavFilter::note: return kind == FavKind::note;
    case FavFilter::location: return kind == FavKind::location;
  }
  return false;
}

bool FavoriteService::contains(const models::SubAccount& account, models::FavChatKind chatKind, const QString& chatId,
                               const QList<QString>& messageIds, models::FavKind kind) const {
  return std::ranges::any_of(account.favorites,
                             [&](const FavItem& item) { return madeOf(item, chatKind, chatId, messageIds, kind); });
}

bool FavoriteService::hasMessage(const models::SubAccount& account, models::FavChatKind chatKind,
                                 const QString& chatId, const QString& messageId) const {
  return std::ranges::any_of(account.favorites,
                             [&](const FavItem& item) { return touches(item, chatKind, chatId, {messageId}); });
}

QList<FavItem> FavoriteService::itemsFor(const models::SubAccount& account, models::FavChatKind chatKind,
                                         const QString& chatId, const QList<QString>& messageIds,
                                         models::FavKind kind) const {
  QList<FavItem> found;
  for (const FavItem& item : account.favorites) {
    if (madeOf(item, chatKind, chatId, messageIds, kind)) found.append(item);
  }
  return found;
}

QList<FavItem> FavoriteService::itemsTouching(const models::SubAccount& account, models::FavChatKind chatKind,
                                              const QString& chatId, const QList<QString>& messageIds) const {
  QList<FavItem> found;
  for (const FavItem& item : account.favorites) {
    if (touches(item, chatKind, chatId, messageIds)) found.append(item);
  }
  return found;
}

QList<FavItem> FavoriteService::list(const models::SubAccount& account, std::optional<FavFilter> filter,
                                     const QString& query) const {
  const QString wanted = query.trimmed().toLower();
  QList<FavItem> found;
  for (const FavItem& item : account.favorites) {
    if (filter && !matches(*filter, item.kind)) continue;
    const QList<QString> texts = searchedTexts(item);
    if (wanted.isEmpty() ||
        std::ranges::any_of(texts, [&](const QString& text) { return text.toLower().contains(wanted); })) {
      found.append(item);
    }
  }
  std::ranges::stable_sort(found, std::greater{}, &FavItem::updatedAt);
  return found;
}

QList<FavItem> FavoriteService::publicNotes(const models::SubAccount& account) const {
  QList<FavItem> notes;
  for (const FavItem& item : account.favorites) {
    if (item.kind == models::FavKind::note && item.isPublic && item.note) notes.append(item);
  }
  std::ranges::stable_sort(notes, std::greater{}, &FavItem::updatedAt);
  return notes.mid(0, kMaxPublicNotes);
}

}  // namespace velaro::app::favorites
