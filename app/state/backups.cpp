/*
 * Moves messages chat by chat from a source account into a backup held by a target account, and
 * deletes such backups again. A move copies into the backup's own log first, then takes the
 * messages out of the source and rewrites the source's log. The moving field marks a chat whose
 * move is not finished, and finishInterruptedBackups completes the removal from it. Since lists
 * may change at each co_await, the coroutines keep ids and look entries up again after waiting.
 */
#include <algorithm>

#include "backups/backup_rules.h"
#include "bindings/storage.h"
#include "l10n/localisation.h"
#include "models/message_json.h"
#include "models/wipe_key.h"
#include "runtime/detached.h"
#include "runtime/errors.h"
#include "runtime/log.h"
#include "runtime/uuid_v7.h"
#include "state/app_state.h"

// Chat backups: the history of chosen chats of one sub-account moved into
// another sub-account of the same identity, where it can only be read.
namespace velaro::app {
namespace {

// The entry of the list whose field holds the value, or none.
template <class List, class Field>
auto* entryWith(List& list, Field field, const QString& value) {
  // The result points into the list itself, so it must not be kept across a change to the list or
  // a co_await.
  const auto found = std::ranges::find_if(list, [&](const auto& entry) { return entry.*field == value; });
  return found == list.end() ? nullptr : &*found;
}

models::ChatBackup* backupById(models::SubAccount& account, const QString& id) {
  return entryWith(account.backups, &models::ChatBackup::id, id);
}

models::BackupThread* threadOf(models::ChatBackup& backup, const QString& peer) {
  return entryWith(backup.threads, &models::BackupThread::peer, peer);
}

// A backup or thread may go while a run waits; the run then stops.
template <class Entry>
Entry& present(Entry* entry) {
  if (!entry) throw StateError(QStringLiteral("backup gone"));
  return *entry;
}

models::ChatBackup& requireBackup(models::SubAccount& account, const QString& id) {
  return present(backupById(account, id));
}

models::BackupThread& requireThread(models::ChatBackup& backup, const QString& peer) {
  return present(threadOf(backup, peer));
}

SecretBytes newKey() {
  QByteArray key = randomKey({});
  SecretBytes secret = SecretBytes::copyOf(key);
  // The plain array is wiped once copied, so that the key stays only in the SecretBytes.
  models::wipeKey(&key);
  return secret;
}

// The source's chat that a backup thread came from, if it is still there.
ThreadPtr sourceThread(const models::SubAccount& source, const QString& peer) {
  for (const ConversationPtr& conversation : source.conversations) {
    if (conversation->storeKey() == peer) return conversation;
  }
  for (const GroupPtr& group : source.groups) {
    if (group->storeKey() == peer) return group;
  }
  return nullptr;
}

// Takes the messages with these ids out of the thread, with their pins.
qsizetype removeMessages(models::Thread& thread, const QSet<QString>& ids) {
  // The count tells the caller whether the stored log still differs from the thread.
  const qsizetype removed =
      thread.messages().removeIf([&](const models::Message& message) { return ids.contains(message.id()); });
  for (const QString& id : ids) thread.pins.remove(id);
  return removed;
}

}  // namespace

QString AppState::backupUid(const models::SubAccount& account, const models::ChatBackup& backup) {
  // Gives each backup a log name of its own: uid u1 and backup id b7 give the three lines backup,
  // u1 and b7. Reading, appending and deleting must all use this same name.
  return QStringLiteral("backup\n") + account.keys.uid + QLatin1Char('\n') + backup.id;
}

QList<AccountPtr> AppState::backupTargets(const AccountPtr& source) const {
  QList<AccountPtr> targets;
  for (const AccountPtr& account : source->master().subs) {
    if (account->keys.uid != source->keys.uid) targets.append(account);
  }
  return targets;
}

QCoro::Task<std::int64_t> AppState::backupChats(AccountPtr source, AccountPtr target,
                                                QList<ThreadPtr> threads) {
  // The identity is compared by address, the account by uid, so both accounts must hang under the
  // same master object.
  if (&source->master() != &target->master() || source->keys.uid == target->keys.uid) {
    throw StateError(t(QStringLiteral("只能备份到同一身份下的另一个账号")));
  }
  // A target reuses its backup of this source, so a later run adds to it instead of starting a
  // second one.
  const auto known = std::ranges::find_if(target->backups, [&](const models::ChatBackup& backup) {
    return backup.sourceUid == source->keys.uid;
  });
  QString backupId;
  if (known != target->backups.end()) {
    backupId = known->id;
  } else {
    models::ChatBackup created;
    created.id = app::uuidV7(clock_.nowMs());
    created.sourceUid = source->keys.uid;
    created.sourceSid = source->sid();
    created.sourceName = source->username();
    created.sourceNote = source->note;
    created.key = newKey();
    created.updatedAt = timeNow();
    backupId = created.id;
    target->backups.push_back(std::move(created));
    // Nothing is sealed with the new key before the state that holds it is saved.
    co_await flush();
  }
  // Looked up by id even when just created, because the flush waited and the list may have
  // changed.
  models::ChatBackup& backup = requireBackup(*target, backupId);
  backup.sourceName = source->username();
  backup.sourceNote = source->note;
  backup.updatedAt = timeNow();

  std::int64_t total = 0;
  // Chats go one after another. If one throws, the chats before it stay moved and the rest stay
  // untouched.
  for (const ThreadPtr& thread : threads) co_await backupThread(source, target, backupId, thread, total);
  notifyListeners();
  co_await flush();
  co_return total;
}

QCoro::Task<void> AppState::backupThread(AccountPtr source, AccountPtr target, QString backupId,
                                         ThreadPtr thread, std::int64_t& total) {
  // The messages to move are fixed here. One that arrives during a later wait is not among them
  // and stays in the source.
  QList<models::Message> taken;
  for (const models::Message& message : thread->messages()) {
    if (backupable(message)) taken.append(message);
  }
  // Leaves before a thread entry is made, so a chat with nothing to move adds no empty one.
  if (taken.isEmpty()) co_return;
  const BackupPeer peer = backupPeerOf(*thread);
  {
    models::ChatBackup& backup = requireBackup(*target, backupId);
    models::BackupThread* known = threadOf(backup, peer.peer);
    if (!known) {
      backup.threads.append(models::BackupThread{.peer = peer.peer, .name = peer.name});
      // Taken after the append, which may move the entries in memory.
      known = &backup.threads.last();
    }
    known->name = peer.name;
    known->peerNote = peer.peerNote;
    // The URLs are recorded before the source messages go, so that blobInUse finds a user for them
    // throughout the move.
    for (const models::Message& message : taken) {
      if (message.media()) known->blobs.insert(message.media()->url);
    }
  }
  for (const models::Message& message : taken) {
    // A failed download is only logged in cacheBlob; the message is moved all the same.
    if (message.media()) co_await cacheBlob(source, *message.media());
  }

  QCoro::Task<QList<models::Message>> loading = backupMessages(target, backupId, peer.peer);
  const QList<models::Message> present = co_await std::move(loading);
  // Ids already in the backup are not written twice. With m1, m2 and m3 taken and m1 present, only
  // m2 and m3 are appended, but all three leave the source.
  QSet<QString> presentIds;
  for (const models::Message& message : present) presentIds.insert(message.id());

  // Saved before the first line goes into the backup: a restart from here on
  // takes out of the source what reached the backup.
  requireBackup(*target, backupId).moving = peer.peer;
  co_await flush();

  const QString identityId = target->master().id;
  const QString logAccount = backupUid(*target, requireBackup(*target, backupId));
  // A copy of the key, so that the loop does not lean on a backup that may go during a wait.
  const SecretBytes key = SecretBytes::copyOf(requireBackup(*target, backupId).key.view());
  for (const models::Message& message : taken) {
    if (presentIds.contains(message.id())) continue;
    QCoro::Task<void> appending = store_.appendMessage(identityId, logAccount, peer.peer, key, message);
    co_await std::move(appending);
    presentIds.insert(message.id());
    models::BackupThread& backed = requireThread(requireBackup(*target, backupId), peer.peer);
    // The log line is written first, so the list and the count grow only by messages whose append
    // has finished.
    backed.messages->append(message);
    backed.count = backed.messages->size();
  }

  // Reached only when every append went through; a throw above leaves the source's messages in
  // place.
  QSet<QString> takenIds;
  for (const models::Message& message : taken) {
    takenIds.insert(message.id());
    pinOpened_.erase(message.id());
  }
  removeMessages(*thread, takenIds);
  notifyListeners();

  if (thread->hk) {
    // The rest of the log goes under a new key; the state keeps the old one
    // until the new log is written, for a restart in between.
    thread->prevHk = std::move(thread->hk);
    thread->hk = newKey();
    unsavedThreads_.add(thread);
    co_await flush();
    co_await rewriteLog(source, thread);
    // Dropped only after the new log is written; if the rewrite throws, the old key and the moving
    // mark both stay.
    thread->prevHk.reset();
  }
  // No throw if the backup is gone by now: the source's side is done, and there is just no mark
  // left to clear.
  if (models::ChatBackup* backup = backupById(*target, backupId)) backup->moving.reset();
  markDirty();
  co_await flush();
  // Counts what left the source, including messages that an earlier run had already put into the
  // backup.
  total += taken.size();
}

QCoro::Task<QList<models::Message>> AppState::backupMessages(AccountPtr target, QString backupId,
                                                             QString peer) {
  {
    models::BackupThread& thread = requireThread(requireBackup(*target, backupId), peer);
    // Read from the log once, then served from memory. Callers get a list of their own, which they
    // can hold across waits while the thread's list grows.
    if (thread.messages) co_return QList<models::Message>(*thread.messages);
  }
  const QString logAccount = backupUid(*target, requireBackup(*target, backupId));
  const SecretBytes key = SecretBytes::copyOf(requireBackup(*target, backupId).key.view());
  QCoro::Task<QList<models::Json>> reading = store_.loadMessages(target->master().id, logAccount, peer, key);
  const QList<models::Json> records = co_await std::move(reading);
  QList<models::Message> messages;
  QSet<QString> ids;
  for (const models::Json& record : records) {
    models::Message message = models::messageFromJson(record);
    // The first record with an id wins: records a, b, a give a, b.
    if (ids.contains(message.id())) continue;
    ids.insert(message.id());
    messages.append(std::move(message));
  }
  // Looked up again after the read; throws if the thread was deleted meanwhile.
  models::BackupThread& thread = requireThread(requireBackup(*target, backupId), peer);
  // Another call may have loaded them meanwhile.
  if (!thread.messages) thread.messages = messages;
  co_return QList<models::Message>(*thread.messages);
}

QCoro::Task<void> AppState::cacheBlob(AccountPtr account, MediaInfo media) {
  const QString identityId = account->master().id;
  std::exception_ptr failure;
  try {
    QCoro::Task<bool> checking = store_.hasBlob(identityId, media.url);
    // A blob already in the store is not fetched again.
    if (!co_await std::move(checking)) {
      QCoro::Task<void> downloading =
          blobClient_->downloadToFile(media.url, media.ct_size, store_.blobPath(identityId, media.url));
      co_await std::move(downloading);
    }
  } catch (...) {
    failure = std::current_exception();
  }
  // The failure ends here, so one missing attachment does not stop the backup.
  if (failure) relayLog(QStringLiteral("cache blob for backup failed: ") + logType(failure));
}

QCoro::Task<void> AppState::deleteBackupThread(AccountPtr target, QString backupId, QString peer) {
  models::ChatBackup& backup = requireBackup(*target, backupId);
  models::BackupThread* thread = threadOf(backup, peer);
  if (!thread) co_return;
  // Copied because the entry is erased before its blobs are deleted.
  const models::OrderedSet<QString> blobs = thread->blobs;
  const QString logAccount = backupUid(*target, backup);
  // The entry goes before its blobs: while it is listed, blobInUse counts its URLs as used and
  // none would be deleted.
  backup.threads.removeIf([&](const models::BackupThread& entry) { return entry.peer == peer; });
  // With the last thread the whole backup goes too, and deleteBackup then notifies the listeners.
  const bool last = backup.threads.isEmpty();
  if (!last) notifyListeners();
  QCoro::Task<void> deleting = store_.deleteConversation(target->master().id, logAccount, peer);
  co_await std::move(deleting);
  co_await deleteBackupBlobs(target, blobs);
  if (last) co_await deleteBackup(target, backupId);
}

QCoro::Task<void> AppState::deleteBackup(AccountPtr target, QString backupId) {
  const auto found =
      std::ranges::find_if(target->backups, [&](const auto& backup) { return backup.id == backupId; });
  // An unknown id, or a backup already deleted, is no error.
  if (found == target->backups.end()) co_return;
  // Out of the list first, so that its own blobs no longer count as used.
  models::ChatBackup backup = std::move(*found);
  target->backups.erase(found);
  notifyListeners();
  co_await dropBackup(target, std::move(backup));
}

// Takes the backup by value, and it must already be out of the target's list, or its blobs would
// still count as used.
QCoro::Task<void> AppState::dropBackup(AccountPtr target, models::ChatBackup backup) {
  const QString logAccount = backupUid(*target, backup);
  for (const models::BackupThread& thread : backup.threads) {
    QCoro::Task<void> deleting = store_.deleteConversation(target->master().id, logAccount, thread.peer);
    co_await std::move(deleting);
  }
  for (const models::BackupThread& thread : backup.threads) co_await deleteBackupBlobs(target, thread.blobs);
  // The key zero-fills itself as the backup goes.
}

QCoro::Task<void> AppState::deleteBackupBlobs(AccountPtr account, models::OrderedSet<QString> blobs) {
  // Each URL is checked for other users in deleteCachedBlob, so a blob that another chat or backup
  // names stays.
  for (const QString& url : blobs) {
    MediaInfo media;
    media.url = url;
    co_await deleteCachedBlob(account, std::move(media));
  }
}

QCoro::Task<void> AppState::finishInterruptedBackups(MasterPtr identity) {
  struct Interrupted {
    AccountPtr target;
    QString backupId;
    QString sourceUid;
    QString peer;
  };
  // Collected first, with copied ids, because the work below waits and the lists may change under
  // a running loop.
  QList<Interrupted> interrupted;
  for (const AccountPtr& target : identity->subs) {
    for (const models::ChatBackup& backup : target->backups) {
      if (backup.moving) interrupted.append({target, backup.id, backup.sourceUid, *backup.moving});
    }
  }
  for (const Interrupted& run : interrupted) {
    std::exception_ptr failure;
    try {
      AccountPtr source;
      for (const AccountPtr& account : identity->subs) {
        if (account->keys.uid == run.sourceUid) source = account;
      }
      // If the source account or its chat is gone, there is nothing to take out and only the mark
      // is cleared.
      const ThreadPtr thread = source ? sourceThread(*source, run.peer) : nullptr;
      if (thread && threadOf(requireBackup(*run.target, run.backupId), run.peer)) {
        QCoro::Task<QList<models::Message>> loading = backupMessages(run.target, run.backupId, run.peer);
        const QList<models::Message> backedUp = co_await std::move(loading);
        QSet<QString> ids;
        for (const models::Message& message : backedUp) ids.insert(message.id());
        // The log decides the count, as lines may have been appended after the state was last
        // saved.
        requireThread(requireBackup(*run.target, run.backupId), run.peer).count = backedUp.size();
        // No rewrite when none of the backed-up messages is left in the source.
        if (removeMessages(*thread, ids) > 0) co_await rewriteLog(source, thread);
      }
      // Cleared only on success. A failed run keeps its mark for a later call, and the loop goes
      // on with the next one.
      requireBackup(*run.target, run.backupId).moving.reset();
      markDirty();
    } catch (...) {
      failure = std::current_exception();
    }
    if (failure) relayLog(QStringLiteral("finish backup failed: ") + logType(failure));
  }
}

}  // namespace velaro::app
