/*
 * Keeps each account's sticker list in memory, in a side file of the store, and the image bytes in
 * one file per sticker with a cache in front. load fills the list; add, move and remove change it
 * in memory, write it whole through save and then notify the listeners. An account whose list
 * could not be read is marked in unreadable_, and edits are refused until a later load succeeds,
 * so that a partial list does not overwrite the stored one. The methods take the account as a
 * shared pointer by value, which keeps it alive while they wait for the store.
 */
#include "media/local_sticker_service.h"

#include <QCryptographicHash>
#include <algorithm>

#include "l10n/localisation.h"
#include "runtime/errors.h"
#include "runtime/log.h"

namespace velaro::app::media {
namespace {

QString hashOf(const QByteArray& bytes) {
  return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex());
}

// A record without "hash" predates hashes: it reads with an empty one.
models::StickerItem stickerRecord(const models::Json& json) {
  if (json.is_object() && !json.contains("hash")) {
    models::Json withHash = json;
    withHash["hash"] = "";
    return models::stickerFromJson(withHash);
  }
  return models::stickerFromJson(json);
}

}  // namespace

LocalStickerService::LocalStickerService(LocalStore& store, Clock& clock, std::function<void()> notifyListeners,
                                         StoreWriteNote noteWrite)
    : store_(store), clock_(clock), notify_(std::move(notifyListeners)), noteWrite_(std::move(noteWrite)) {}

QString LocalStickerService::unreadableKey(const models::SubAccount& account) {
  return account.master().id + QLatin1Char('/') + account.keys.uid;
}

QCoro::Task<void> LocalStickerService::load(std::shared_ptr<models::SubAccount> account) {
  const QString key = unreadableKey(*account);
  const QString masterId = account->master().id;
  const QString uid = account->keys.uid;
  std::optional<models::Json> stored;
  try {
    stored = co_await store_.loadSideFile(SideFile::stickers, masterId, uid, account->master().localKey);
  } catch (const std::exception&) {
    // The list in memory stays as it was; only the mark changes, and it blocks edits.
    unreadable_.insert(key);
    relayLog(QStringLiteral("load stickers failed: ") + logType(std::current_exception()));
    co_return;
  }
  account->stickers.clear();
  unreadable_.remove(key);
  // No stored file, or one without "items", counts as an empty list and stays editable.
  const models::Json* items = stored ? models::presentValue(*stored, "items") : nullptr;
  if (items && !items->is_array()) {
    unreadable_.insert(key);
    relayLog(QStringLiteral("load stickers failed: the sticker list is not a list"));
    co_return;
  }
  if (items) {
    for (const models::Json& record : *items) {
      // Caught for each record, so that one bad entry does not cost the others.
      try {
        account->stickers.append(stickerRecord(record));
      } catch (const std::exception&) {
        relayLog(QStringLiteral("bad sticker record skipped: ") + logType(std::current_exception()));
      }
    }
  }
  // Reached only after the list was read. Both early returns above skip this clean-up, because a
  // set of ids from a failed read would lack stickers that are still in use.
  QSet<QString> kept;
  for (const models::StickerItem& item : account->stickers) kept.insert(item.id);
  try {
    co_await store_.dropUntrackedItemFiles(ItemFolder::stickers, masterId, uid, kept);
  } catch (const std::exception&) {
    relayLog(QStringLiteral("drop untracked sticker files failed: ") + logType(std::current_exception()));
  }
}

// Drops only what is in memory; the stored list and the image files stay for the next load.
void LocalStickerService::forget(models::SubAccount& account) {
  for (const models::StickerItem& item : account.stickers) cache_.remove(item.id);
  account.stickers.clear();
}

void LocalStickerService::requireWritable(const models::SubAccount& account) const {
  if (unreadable_.contains(unreadableKey(account))) throw StateError(t(QStringLiteral("表情读取失败，暂时不能修改")));
}

QCoro::Task<void> LocalStickerService::save(const std::shared_ptr<models::SubAccount>& account) {
  // Checked again although the editing methods did so: add waits for a file write in between, and
  // a load of the same account may have failed meanwhile.
  requireWritable(*account);
  // The list is turned into JSON before the first wait, so later changes in memory do not reach
  // this write.
  models::Json items = models::Json::array();
  for (const models::StickerItem& item : account->stickers) items.push_back(models::stickerToJson(item));
  const models::Json list{{"items", std::move(items)}};
  QCoro::Task<void> saving = watchedWrite(
      store_.saveSideFile(SideFile::stickers, account->master().id, account->keys.uid, account->master().localKey, list),
      noteWrite_);
  co_await std::move(saving);
}

QCoro::Task<models::StickerItem> LocalStickerService::add(std::shared_ptr<models::SubAccount> account,
                                                          QByteArray bytes, QString mime) {
  if (!mime.startsWith(u"image/")) throw StateError(t(QStringLiteral("只能添加图片")));
  if (bytes.size() > kMaxStickerBytes) throw StateError(t(QStringLiteral("表情不能超过 5MB")));
  requireWritable(*account);
  const QString hash = hashOf(bytes);
  QList<models::StickerItem>& list = account->stickers;
  // Finds the same image by its content. A record with an empty hash never matches, as a SHA-256
  // in hex has 64 characters.
  const auto known = std::ranges::find_if(list, [&](const models::StickerItem& item) { return item.hash == hash; });
  if (known != list.end()) {
    // Copied first, because erase invalidates the iterator. The known sticker keeps its id and its
    // stored type, and moves to the front.
    const models::StickerItem item = *known;
    list.erase(known);
    list.prepend(item);
    co_await save(account);
    notify_();
    co_return item;
  }
  // Comes after the search for a known image, so a full list still lets one of its own stickers
  // move to the front.
  if (list.size() >= kMaxStickers) {
    throw StateError(t(QStringLiteral("最多添加 {p0} 个表情"), {{QStringLiteral("p0"), QString::number(kMaxStickers)}}));
  }
  // At a clock of 1500 ms the id is "st_1500000_" and the first 8 hex digits of the hash, which
  // tell apart different images added in the same millisecond.
  const models::StickerItem item{QStringLiteral("st_%1_%2").arg(clock_.nowMs() * 1'000).arg(hash.left(8)), mime, hash};
  QCoro::Task<void> writing = watchedWrite(store_.saveItemFile(ItemFolder::stickers, account->master().id,
                                                               account->keys.uid, item.id, account->master().localKey,
                                                               bytes),
                                           noteWrite_);
  // The image is written before the list names it: if this throws, the list is unchanged and no
  // record points to a file that was not written.
  co_await std::move(writing);
  cache_.insert(item.id, bytes);
  list.prepend(item);
  std::exception_ptr failure;
  try {
    co_await save(account);
  } catch (...) {
    failure = std::current_exception();
  }
  if (failure) {
    // Removed by id and not as the first entry, since the list may have changed while save was
    // waiting.
    list.removeIf([&](const models::StickerItem& listed) { return listed.id == item.id; });
    std::rethrow_exception(failure);
  }
  notify_();
  co_return item;
}

QCoro::Task<void> LocalStickerService::move(std::shared_ptr<models::SubAccount> account, qsizetype from, qsizetype to) {
  QList<models::StickerItem>& list = account->stickers;
  if (from < 0 || from >= list.size()) co_return;
  requireWritable(*account);
  // A target outside the list means its nearest end: with 5 stickers, 9 becomes 4. The check of
  // from has already ruled out an empty list, for which the upper bound would be -1.
  to = std::clamp<qsizetype>(to, 0, list.size() - 1);
  if (from == to) co_return;
  list.move(from, to);
  co_await save(account);
  notify_();
}

QCoro::Task<void> LocalStickerService::remove(std::shared_ptr<models::SubAccount> account, QSet<QString> ids) {
  if (ids.isEmpty()) co_return;
  requireWritable(*account);
  QList<models::StickerItem> removed;
  // The predicate also collects copies of what it removes, because the files are deleted later,
  // when the list no longer has these items.
  account->stickers.removeIf([&](const models::StickerItem& item) {
    if (!ids.contains(item.id)) return false;
    removed.append(item);
    return true;
  });
  // The shorter list is saved before any file goes. If saving fails, the files are all still there
  // for the stored list that names them.
  co_await save(account);
  for (const models::StickerItem& item : removed) {
    cache_.remove(item.id);
    try {
      co_await store_.deleteItemFile(ItemFolder::stickers, account->master().id, account->keys.uid, item.id);
    } catch (const std::exception&) {
      // Only logged: the saved list no longer has the sticker, so a file left behind does not undo
      // the removal.
      relayLog(QStringLiteral("delete sticker file failed: ") + logType(std::current_exception()));
    }
  }
  notify_();
}

QCoro::Task<std::optional<QByteArray>> LocalStickerService::bytes(std::shared_ptr<models::SubAccount> account,
                                                                  models::StickerItem item) {
  // The cached bytes are returned before any wait, so the iterator cannot be invalidated by
  // another call.
  if (const auto cached = cache_.constFind(item.id); cached != cache_.constEnd()) co_return QByteArray(*cached);
  try {
    const QByteArray read = co_await store_.loadItemFile(ItemFolder::stickers, account->master().id,
                                                         account->keys.uid, item.id, account->master().localKey);
    cache_.insert(item.id, read);
    co_return read;
  } catch (const std::exception&) {
    // A failed read is not cached, so the next call tries the store again; the caller gets no
    // value instead of an exception.
    relayLog(QStringLiteral("load sticker failed: ") + logType(std::current_exception()));
  }
  co_return std::nullopt;
}

}  // namespace velaro::app::media
