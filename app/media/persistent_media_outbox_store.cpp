/*
 * Keeps one saved list per sub-account in step with entries_. save() queues a writeList() under
 * the account's key, and the list is built from entries_ when that write runs, not when it is
 * asked for. restore() merges a saved list into whatever is queued by then, and afterwards deletes
 * copies that no entry names. dropAccount() marks the key as dropped, which turns later and
 * waiting saves into no-ops.
 */
#include <algorithm>

#include "media/persistent_media_outbox.h"
#include "runtime/detached.h"
#include "runtime/log.h"
#include "store/store_folders.h"

// The saved lists of the media outbox: written after every change of the
// queue's content, read back once per sub-account at start.
namespace velaro::app::media {

QString PersistentMediaOutbox::accountKey(const models::SubAccount& account) {
  return account.master().id + QLatin1Char('/') + account.keys.uid;
}

QCoro::Task<void> PersistentMediaOutbox::save(std::shared_ptr<models::SubAccount> account) {
  const QString key = accountKey(*account);
  if (dropped_.contains(key)) co_return;
  // The lambda is no coroutine itself: account is copied into writeList()'s own frame, so the
  // write does not depend on the lambda staying alive.
  auto write = [this, account]() { return writeList(account); };
  QCoro::Task<void> queued = saves_.run(key, std::move(write));
  co_await std::move(queued);
}

QCoro::Task<void> PersistentMediaOutbox::writeList(std::shared_ptr<models::SubAccount> account) {
  // Checked again because the account may have been dropped while this write waited in saves_.
  if (dropped_.contains(accountKey(*account))) co_return;
  QList<models::Json> list;
  for (const Entry& entry : entries_) {
    if (entry->account == account && entry->file) list.append(entry->toJson());
  }
  try {
    co_await store_.saveOutbox(account->master().id, account->keys.uid, account->master().localKey, list);
  } catch (const std::exception&) {
    relayLog(QStringLiteral("save outbox failed: ") + logType(std::current_exception()));
  }
}

QCoro::Task<void> PersistentMediaOutbox::restore(std::shared_ptr<models::SubAccount> account) {
  const QString key = accountKey(*account);
  if (restored_.contains(key)) co_return;
  const WorkCount::Held held(work_);
  // Inserted before the first co_await, so a second call made while this one is suspended returns
  // at once.
  restored_.insert(key);
  if (!tempCleared_) {
    tempCleared_ = true;
    // A running upload may have its plaintext in the folder.
    if (slots_.inUse() == 0) {
      try {
        co_await store_.clearOutboxTemp();  // an earlier version's place
        removeFolder(plainFolder());
      } catch (const std::exception&) {
        relayLog(QStringLiteral("clear outbox temp failed: ") + logType(std::current_exception()));
      }
    }
  }

  const QString masterId = account->master().id;
  const QString uid = account->keys.uid;
  QList<models::Json> saved;
  try {
    saved = co_await store_.loadOutbox(masterId, uid, account->master().localKey);
  } catch (const std::exception&) {
    relayLog(QStringLiteral("load outbox failed: ") + logType(std::current_exception()));
    // Must leave before the untracked files are dropped: with the list unread, kept would lack its
    // entries and their copies would be deleted.
    co_return;
  }

  qsizetype restoredCount = 0;
  for (const models::Json& object : saved) {
    Entry entry = entryFromJson(account, object);
    // find() also catches an entry that joined the queue during the load, and an id saved twice.
    if (!entry || find(entry->id) || !pathExists(copyPath(*entry))) continue;
    entries_.push_back(std::move(entry));
    ++restoredCount;
  }

  // Built from entries_ rather than from saved, so copies of files picked during the load are kept
  // too.
  QSet<QString> kept;
  for (const Entry& entry : entries_) {
    if (entry->account == account && entry->file) kept.insert(*entry->file);
  }
  try {
    co_await store_.dropUntrackedItemFiles(ItemFolder::outbox, masterId, uid, kept);
  } catch (const std::exception&) {
    relayLog(QStringLiteral("drop outbox files failed: ") + logType(std::current_exception()));
  }
  // With 5 saved and 3 restored, the list is rewritten without the 2 skipped; with 0 restored it
  // is rewritten, but listeners have nothing new to show.
  if (restoredCount < saved.size()) co_await save(account);
  if (restoredCount > 0) host_.notifyListeners();
}

void PersistentMediaOutbox::dropAccount(const models::SubAccount& account) {
  dropped_.insert(accountKey(account));
  const auto removed = std::ranges::remove_if(entries_, [&](const Entry& entry) { return entry->account.get() == &account; });
  const bool any = !removed.empty();
  entries_.erase(removed.begin(), removed.end());
  if (any) host_.notifyListeners();
  // The two strings are copied into the coroutine now, as the account reference need not outlive
  // this call.
  startDetached(counted(deleteFolder(account.master().id, account.keys.uid)), QStringLiteral("outbox drop"));
}

QCoro::Task<void> PersistentMediaOutbox::deleteFolder(QString masterId, QString uid) {
  try {
    co_await store_.deleteOutboxDir(std::move(masterId), std::move(uid));
  } catch (const std::exception&) {
    relayLog(QStringLiteral("delete outbox dir failed: ") + logType(std::current_exception()));
  }
}

}  // namespace velaro::app::media
