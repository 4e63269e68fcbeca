/*
 * Keeps an account's favorites list and its file on disk in step. load fills the list, and on
 * failure marks the account in notLoaded_, after which save refuses until a later load succeeds. A
 * change runs in a fixed order: new media copies are written, the list is changed in memory,
 * saveOrUndo writes the whole list or puts the old state back, and only then are files of removed
 * entries deleted and notify called. A failed save therefore costs no listed favorite its files.
 */
#include "services/favorites/local_favorite_service.h"

#include <exception>

#include "links/link_rules.h"
#include "runtime/errors.h"
#include "runtime/log.h"
#include "runtime/uuid_v7.h"

namespace velaro::app::favorites {
namespace {

using models::FavItem;
using models::FavKind;

const char* const kNotLoaded = "favorites not loaded";

// The text an item made of messages keeps: an album none, else the first
// message's caption or text.
QString itemText(const QList<models::Message>& messages, FavKind kind) {
  if (kind == FavKind::album || messages.isEmpty()) return {};
  const models::Message& first = messages.first();
  if (first.media() && !first.media()->caption.isEmpty()) return first.media()->caption;
  return first.text();
}

}  // namespace

LocalFavoriteService::LocalFavoriteService(FavoriteServiceDeps deps) : deps_(std::move(deps)) {}

qsizetype LocalFavoriteService::indexOfItem(const QList<FavItem>& items, const QString& id) {
  for (qsizetype i = 0; i < items.size(); ++i) {
    if (items[i].id == id) return i;
  }
  return -1;
}

void LocalFavoriteService::removeItem(QList<FavItem>& items, const QString& id) {
  items.removeIf([&id](const FavItem& listed) { return listed.id == id; });
}

// Both ids are used, so equal uids under two masters stay apart, as in a/7 and b/7.
QString LocalFavoriteService::accountKey(const models::SubAccount& account) {
  return account.master().id + QLatin1Char('/') + account.keys.uid;
}

// An account counts as loaded unless its last load failed, even if load never ran, so load has to
// come before the first change.
bool LocalFavoriteService::isLoaded(const models::SubAccount& account) const {
  return !notLoaded_.contains(accountKey(account));
}

models::Time LocalFavoriteService::now() const { return models::timeFromMilliseconds(deps_.clock.nowMs()); }

// Collects media copies and note attachments alike. load passes the result on as the files to
// keep, so a name missing here would count as untracked.
QSet<QString> LocalFavoriteService::referencedFiles(const QList<FavItem>& items) {
  QSet<QString> names;
  for (const FavItem& item : items) {
    for (const models::FavMedia& media : item.media) names.insert(media.file);
    if (item.note) {
      for (const QString& name : item.note->files()) names.insert(name);
    }
  }
  return names;
}

QCoro::Task<void> LocalFavoriteService::load(AccountPtr account) {
  const QString key = accountKey(*account);
  const QString masterId = account->master().id;
  const QString uid = account->keys.uid;
  std::optional<models::Json> stored;
  std::exception_ptr failure;
  try {
    stored = co_await deps_.store.loadSideFile(SideFile::favorites, masterId, uid, account->master().localKey);
  } catch (...) {
    failure = std::current_exception();
  }
  // No stored file and no items value both mean an empty list that may be written; items of
  // another type counts as a failed load.
  const models::Json* items = stored ? models::presentValue(*stored, "items") : nullptr;
  if (!failure && items && !items->is_array()) {
    failure = std::make_exception_ptr(StateError(QStringLiteral("the favorites list is not a list")));
  }
  account->favorites.clear();
  if (failure) {
    // The file stays as it is: nothing is written for this account.
    notLoaded_.insert(key);
    relayLog(QStringLiteral("load favorites failed: ") + logType(failure));
    // Must return before the sweep at the end: with the list emptied, it would take every stored
    // file for untracked.
    co_return;
  }
  notLoaded_.remove(key);
  if (items) {
    for (const models::Json& record : *items) {
      // The try is inside the loop, so one bad record costs only itself.
      try {
        if (!record.is_object()) throw StateError(QStringLiteral("a favorite record is not an object"));
        account->favorites.append(models::favItemFromJson(record));
      } catch (const std::exception&) {
        relayLog(QStringLiteral("bad favorite record skipped: ") + logType(std::current_exception()));
      }
    }
  }
  // Files left by an interrupted add or a failed delete go here. The favorites are already usable,
  // so an error is only logged.
  try {
    co_await deps_.store.dropUntrackedItemFiles(ItemFolder::favorites, masterId, uid,
                                                referencedFiles(account->favorites));
  } catch (const std::exception&) {
    relayLog(QStringLiteral("drop untracked favorite files failed: ") + logType(std::current_exception()));
  }
}

QCoro::Task<void> LocalFavoriteService::save(AccountPtr account) {
  // Without this, an account whose load failed would have its file replaced by the emptied list.
  if (!isLoaded(*account)) throw StateError(QString::fromLatin1(kNotLoaded));
  models::Json items = models::Json::array();
  // The list is turned into JSON before the wait, so what changes meanwhile needs a save of its
  // own.
  for (const FavItem& item : account->favorites) items.push_back(models::favItemToJson(item));
  const models::Json file{{"items", std::move(items)}};
  QCoro::Task<void> saving = watchedWrite(deps_.store.saveSideFile(SideFile::favorites, account->master().id,
                                                                   account->keys.uid, account->master().localKey, file),
                                          deps_.noteWrite);
  co_await std::move(saving);
}

// Callers change the list first and hand over the way back. The undo also runs when save refuses
// an account that is not loaded, and it comes before the rethrow, so the caller sees the error
// with the change already taken back.
QCoro::Task<void> LocalFavoriteService::saveOrUndo(AccountPtr account, std::function<void()> undo) {
  std::exception_ptr failure;
  try {
    co_await save(account);
  } catch (...) {
    failure = std::current_exception();
  }
  if (!failure) co_return;
  undo();
  std::rethrow_exception(failure);
}

// A failed delete is only logged, so it cannot turn a finished change into an error; a file left
// behind that nothing refers to is caught by the sweep in load.
QCoro::Task<void> LocalFavoriteService::deleteFile(AccountPtr account, QString name) {
  try {
    co_await deps_.store.deleteItemFile(ItemFolder::favorites, account->master().id, account->keys.uid, name);
  } catch (const std::exception&) {
    relayLog(QStringLiteral("delete favorite file failed: ") + logType(std::current_exception()));
  }
}

QCoro::Task<FavAddResult> LocalFavoriteService::addMessages(AccountPtr account, models::FavSource source,
                                                            QList<models::Message> messages) {
  // add reads messages.first() without a check and relies on this one.
  if (messages.isEmpty()) co_return FavAddResult::failed;
  const FavKind kind =
      messages.size() == 1 ? models::favKindOfMessage(messages.first(), normalizeLink) : FavKind::album;
  co_return co_await add(std::move(account), std::move(source), std::move(messages), kind);
}

QCoro::Task<FavAddResult> LocalFavoriteService::addViewerEntry(AccountPtr account, models::FavSource source,
                                                               models::Message message) {
  const FavKind kind = models::favKindOfMessage(message, normalizeLink);
  QList<models::Message> messages{std::move(message)};
  QCoro::Task<FavAddResult> adding = add(std::move(account), std::move(source), std::move(messages), kind);
  co_return co_await std::move(adding);
}

QCoro::Task<FavAddResult> LocalFavoriteService::add(AccountPtr account, models::FavSource source,
                                                    QList<models::Message> messages, FavKind kind) {
  if (contains(*account, source.chatKind, source.chatId, source.msgIds, kind)) co_return FavAddResult::duplicate;
  if (!isLoaded(*account)) co_return FavAddResult::failed;
  QList<models::FavMedia> copies;
  std::exception_ptr failure;
  try {
    for (const models::Message& message : messages) {
      // Messages without media leave no entry, so three messages can give two copies; dropRecalled
      // compares the counts for this reason.
      if (!message.media()) continue;
      const MediaInfo& media = *message.media();
      const QString name = app::uuidV7(deps_.clock.nowMs());
      co_await deps_.cacheMedia(account, media);
      QCoro::Task<void> copying = watchedWrite(
          deps_.store.copyBlobToFav(account->master().id, account->keys.uid, media.url, name), deps_.noteWrite);
      co_await std::move(copying);
      copies.append(models::FavMedia{.info = media, .file = name});
    }
    const models::Time at = now();
    const QString id = app::uuidV7(deps_.clock.nowMs());
    FavItem item{.id = id,
                 .kind = kind,
                 .createdAt = at,
                 .updatedAt = at,
                 .source = source,
                 .text = itemText(messages, kind),
                 .media = copies,
                 .loc = messages.first().location()};
    account->favorites.append(std::move(item));
    // By id and not by position, since other items may be added during the save.
    const std::function<void()> undo = [&account, &id] { removeItem(account->favorites, id); };
    co_await saveOrUndo(account, undo);
  } catch (...) {
    failure = std::current_exception();
  }
  if (failure) {
    relayLog(QStringLiteral("add favorite failed: ") + logType(failure));
    for (const models::FavMedia& copy : copies) co_await deleteFile(account, copy.file);
    co_return FavAddResult::failed;
  }
  deps_.notify();
  co_return FavAddResult::added;
}

QCoro::Task<void> LocalFavoriteService::remove(AccountPtr account, FavItem item, bool keepFiles) {
  // Only the id of the passed item matters; the listed one is removed, and its files are the ones
  // deleted. An unknown id changes nothing and does not notify.
  const qsizetype at = indexOfItem(account->favorites, item.id);
  if (at < 0) co_return;
  const FavItem removed = account->favorites.takeAt(at);
  const std::function<void()> undo = [&account, at, &removed] {
    // The list may have shrunk during the save: an item from index 4 goes back in at index 3, the
    // end, if only three are left.
    account->favorites.insert(std::min(at, account->favorites.size()), removed);
  };
  co_await saveOrUndo(account, undo);
  // Comes after the save, since a save that fails brings the item back and it still needs its
  // files.
  if (!keepFiles) {
    const QSet<QString> unused = referencedFiles({removed});
    for (const QString& name : unused) co_await deleteFile(account, name);
  }
  deps_.notify();
}

QCoro::Task<void> LocalFavoriteService::dropRecalled(AccountPtr account, models::FavChatKind chatKind, QString chatId,
                                                    QString messageId) {
  QList<FavItem>& items = account->favorites;
  const QList<FavItem> kept = items;
  QList<QString> unused;
  bool changed = false;
  // From the end, so that removeAt shifts only items already visited.
  for (qsizetype i = items.size() - 1; i >= 0; --i) {
    const FavItem& item = items[i];
    if (!item.source || item.source->chatKind != chatKind || item.source->chatId != chatId) continue;
    const qsizetype position = item.source->msgIds.indexOf(messageId);
    if (position < 0) continue;
    changed = true;
    // With one media per message, position picks the right one: of three ids and three media,
    // index 1 leaves both lists. With three ids and two media it is not known whose media to take,
    // so the whole favorite goes, as it does when its only message is recalled.
    if (item.source->msgIds.size() == 1 || item.media.size() != item.source->msgIds.size()) {
      // Read before removeAt, as item refers into the list.
      unused.append(referencedFiles({item}).values());
      items.removeAt(i);
      continue;
    }
    // An album of one media per message loses that message's media only.
    FavItem shortened{.id = item.id,
                      .kind = item.kind,
                      .createdAt = item.createdAt,
                      .updatedAt = item.updatedAt,
                      .source = item.source,
                      .media = item.media};
    shortened.source->msgIds.removeAt(position);
    unused.append(shortened.media.takeAt(position).file);
    items[i] = std::move(shortened);
  }
  if (!changed) co_return;
  const std::function<void()> undo = [&items, &kept] { items = kept; };
  co_await saveOrUndo(account, undo);
  for (const QString& name : unused) co_await deleteFile(account, name);
  deps_.notify();
}

}  // namespace velaro::app::favorites
