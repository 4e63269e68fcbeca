/*
 * Saves, edits and sends notes among the favorites. Note files are written before the list that
 * refers to them is saved, and the list is changed in memory first and put back if the save fails.
 * Received packs get new file names, while the editor's saves keep the names they come with; both
 * end in saveOrUndo, the editor's by way of replaceOrAppend. uploadNote goes the other way: it
 * reads the files back, packs them with the note and uploads the pack.
 */
#include <exception>
#include <utility>

#include "l10n/localisation.h"
#include "runtime/errors.h"
#include "runtime/log.h"
#include "services/favorites/local_favorite_service.h"
#include "services/favorites/note_pack.h"
#include "runtime/uuid_v7.h"

// Notes among the favorites: received note packs saved, note files read, and
// notes packed again to be sent.
namespace velaro::app::favorites {
namespace {

using models::NoteBlock;
using models::NoteBlockType;

// The blocks with their attachments under the new names.
models::NoteDoc renamed(const models::NoteDoc& note, const std::map<QString, QString>& names) {
  models::NoteDoc copy{.v = 1, .blocks = {}};
  for (const NoteBlock& block : note.blocks) {
    if (block.t == NoteBlockType::img) {
      // The lookup throws when a file has no new name, so a copy never keeps an old one.
      copy.blocks.append(NoteBlock::image(names.at(block.file), block.w, block.h, block.thumb));
    } else if (block.t == NoteBlockType::audio) {
      copy.blocks.append(NoteBlock::audio(block.durationMs, names.at(block.file)));
    } else {
      copy.blocks.append(block);
    }
  }
  return copy;
}

}  // namespace

QCoro::Task<FavAddResult> LocalFavoriteService::addNoteFromBytes(AccountPtr account, QByteArray pack,
                                                                 std::optional<models::FavSource> source) {
  if (source && contains(*account, source->chatKind, source->chatId, source->msgIds, models::FavKind::note)) {
    co_return FavAddResult::duplicate;
  }
  if (!isLoaded(*account)) co_return FavAddResult::failed;
  QList<QString> written;
  std::exception_ptr failure;
  try {
    const UnpackedNote unpacked = unpackNote(pack);
    std::map<QString, QString> names;
    for (const QString& name : unpacked.note.files()) {
      // A name from the pack could match a file that another favorite already uses; the new id
      // keeps the two apart.
      const QString fresh = app::uuidV7(deps_.clock.nowMs());
      QCoro::Task<void> writing = watchedWrite(deps_.store.saveItemFile(ItemFolder::favorites, account->master().id,
                                                                        account->keys.uid, fresh,
                                                                        account->master().localKey,
                                                                        unpacked.files.at(name)),
                                               deps_.noteWrite);
      co_await std::move(writing);
      // Noted only once the write is done, so the cleanup below deletes just finished files.
      written.append(fresh);
      names[name] = fresh;
    }
    const models::Time at = now();
    const QString id = app::uuidV7(deps_.clock.nowMs());
    account->favorites.append(models::FavItem{.id = id,
                                              .kind = models::FavKind::note,
                                              .createdAt = at,
                                              .updatedAt = at,
                                              .source = source,
                                              .note = renamed(unpacked.note, names)});
    // Finds the item by id, since the list may have changed while the save was waiting.
    const std::function<void()> undo = [&account, &id] { removeItem(account->favorites, id); };
    co_await saveOrUndo(account, undo);
  } catch (...) {
    // Kept for later, because the cleanup awaits and C++ allows no co_await in a catch handler.
    failure = std::current_exception();
  }
  if (failure) {
    relayLog(QStringLiteral("add note favorite failed: ") + logType(failure));
    for (const QString& name : written) co_await deleteFile(account, name);
    co_return FavAddResult::failed;
  }
  deps_.notify();
  co_return FavAddResult::added;
}

// Puts the item in the place of the one with its id, or at the end when there is none, and saves.
// If the save fails, the list gets back what was there and the error goes on to the caller.
QCoro::Task<void> LocalFavoriteService::replaceOrAppend(AccountPtr account, models::FavItem item) {
  QList<models::FavItem>& items = account->favorites;
  const qsizetype at = indexOfItem(items, item.id);
  std::optional<models::FavItem> previous;
  if (at < 0) {
    items.append(item);
  } else {
    previous = std::exchange(items[at], item);
  }
  const QString id = item.id;
  const std::function<void()> undo = [&items, &previous, &id] {
    // Looked up again, as the index from before the save may no longer fit; an item gone by now is
    // left alone.
    const qsizetype now = indexOfItem(items, id);
    if (now < 0) return;
    if (previous) {
      items[now] = *previous;
    } else {
      items.removeAt(now);
    }
  };
  co_await saveOrUndo(account, undo);
}

QCoro::Task<models::FavItem> LocalFavoriteService::saveNote(AccountPtr account, models::NoteDoc note,
                                                            std::optional<models::FavItem> existing,
                                                            std::map<QString, QByteArray> newFiles) {
  const models::Time at = now();
  // Returns before the load check. For a new note the item has an id but is in no list; for an
  // existing one the caller gets back the item it passed, old content included.
  if (note.isEmpty()) {
    if (existing) {
      co_await remove(account, *existing, true);
      co_return models::FavItem(*existing);
    }
    co_return models::FavItem{.id = app::uuidV7(deps_.clock.nowMs()),
                              .kind = models::FavKind::note,
                              .createdAt = at,
                              .updatedAt = at,
                              .note = note};
  }
  if (!isLoaded(*account)) throw StateError(QStringLiteral("favorites not loaded"));
  // Only files that the note refers to are written, so other entries of newFiles are ignored. A
  // name without new bytes is skipped, which leaves its stored file as it is.
  for (const QString& name : note.files()) {
    const auto file = newFiles.find(name);
    if (file == newFiles.end()) continue;
    QCoro::Task<void> writing = watchedWrite(deps_.store.saveItemFile(ItemFolder::favorites, account->master().id,
                                                                      account->keys.uid, name,
                                                                      account->master().localKey, file->second),
                                             deps_.noteWrite);
    co_await std::move(writing);
  }
  models::FavItem item;
  if (existing) {
    item = *existing;
    item.updatedAt = at;
    item.note = note;
  } else {
    item = models::FavItem{.id = app::uuidV7(deps_.clock.nowMs()),
                           .kind = models::FavKind::note,
                           .createdAt = at,
                           .updatedAt = at,
                           .note = note};
  }
  co_await replaceOrAppend(account, item);
  deps_.notify();
  co_return item;
}

// Looks at the list as it is now, so a note must be saved or removed before its dropped files are
// passed here; a name still in use stays.
QCoro::Task<void> LocalFavoriteService::dropNoteFiles(AccountPtr account, QSet<QString> names) {
  const QSet<QString> used = referencedFiles(account->favorites);
  for (const QString& name : names) {
    if (!used.contains(name)) co_await deleteFile(account, name);
  }
}

QCoro::Task<models::FavItem> LocalFavoriteService::setNotePublic(AccountPtr account, models::FavItem item,
                                                                 bool isPublic) {
  const qsizetype at = indexOfItem(account->favorites, item.id);
  // The listed item wins over the caller's copy, which may be older, so only the flag changes.
  // updatedAt stays, and with it the note's place in lists sorted by update.
  models::FavItem changed = at < 0 ? item : account->favorites[at];
  changed.isPublic = isPublic;
  if (at >= 0) co_await replaceOrAppend(account, changed);
  deps_.notify();
  co_return changed;
}

QCoro::Task<QByteArray> LocalFavoriteService::openNoteFile(AccountPtr account, QString name) {
  co_return co_await deps_.store.loadItemFile(ItemFolder::favorites, account->master().id, account->keys.uid, name,
                                              account->master().localKey);
}

QCoro::Task<MediaInfo> LocalFavoriteService::uploadNote(AccountPtr account, models::NoteDoc note) {
  FileTransfer& transfer = files(t(QStringLiteral("离线模式不能转发")));
  NoteFiles contents;
  qint64 total = 0;
  for (const QString& name : note.files()) {
    QByteArray bytes = co_await openNoteFile(account, name);
    total += bytes.size();
    contents[name] = std::move(bytes);
  }
  const QString tooBig = t(QStringLiteral("笔记太大，无法转发"));
  // Saves the packing when the files alone are too much: a sum equal to the limit already fails
  // here, while the finished pack below may be exactly as large as the limit.
  if (total >= kMaxNoteBytes) throw FileTransferException(tooBig);
  QByteArray pack = packNote(note, contents);
  if (pack.size() > kMaxNoteBytes) throw FileTransferException(tooBig);
  UploadOptions options{.thumbnail = false};
  QCoro::Task<MediaInfo> uploading = transfer.upload(*account, std::move(pack), QString::fromLatin1(kNoteMime),
                                                     noteFileName(note), std::move(options));
  MediaInfo media = co_await std::move(uploading);
  // Only the first image counts: if it has no thumb, later images are not tried and media stays as
  // uploaded.
  if (const NoteBlock* image = note.firstImage(); image && !image->thumb.isEmpty()) {
    media.thumb = image->thumb;
    media.sticker = false;
  }
  co_return media;
}

}  // namespace velaro::app::favorites
