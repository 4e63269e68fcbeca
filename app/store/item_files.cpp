/*
 * Seals item files under a label made of kind, sub-account and name, and opens them with the same
 * label, so a file renamed or moved by hand no longer matches its label. Paths for single items
 * come from itemPath, which checks the name first; writers go through itemWriteFile, which also
 * prepares the folder. Favorites can hold blobs copied from the cache as well, and those bypass
 * the cipher both ways.
 */
#include "models/json_error.h"
#include "runtime/errors.h"
#include "store/file_name_hash.h"
#include "store/local_store.h"
#include "store/store_folders.h"

// Files that favorites, stickers and the media outbox keep one per item, in a
// folder per sub-account, under names their owners choose; and the outbox
// list beside them.
namespace velaro::app {
namespace {

struct ItemFolderKind {
  const char* folder;
  const char* labelPrefix;
};

// Folder and label prefix are part of the stored format: changing either cuts off files already
// written.
ItemFolderKind kindOf(ItemFolder folder) {
  switch (folder) {
    case ItemFolder::favorites:
      return {"fav", "fav-file\n"};
    case ItemFolder::stickers:
      return {"sticker", "sticker-file\n"};
    case ItemFolder::outbox:
      return {"outbox", "outbox-file\n"};
  }
  Q_UNREACHABLE();
}

// Lies in the same folder as the outbox items, so dropUntrackedItemFiles has to pass over it.
const QString outboxListName = QStringLiteral("list.bin");

// Names come from the services and, through them, from received data: a
// name must stay a plain file name in its folder.
void checkItemName(const QString& name) {
  // "../state.db" fails on its slash, while "a..b" passes, as dots matter only when they are the
  // whole name. A null character would end the path early in a system call.
  if (name.isEmpty() || name == "." || name == ".." || name.contains('/') || name.contains('\\') ||
      name.contains(QChar(0))) {
    throw StateError("invalid file name");
  }
}

QString outboxLabel(const QString& uid) { return "outbox\n" + uid; }

}  // namespace

QString LocalStore::itemDir(ItemFolder folder, const QString& identity, const QString& uid) const {
  return identityDir(identity) + "/" + kindOf(folder).folder + "/" + fileNameHash(uid);
}

QString LocalStore::itemPath(ItemFolder folder, const QString& identity, const QString& uid,
                             const QString& name) const {
  checkItemName(name);
  return itemDir(folder, identity, uid) + "/" + name;
}

// For a favorite "n" of sub-account "u" this gives "fav-file\nu\nn". The outbox list's label
// starts with "outbox\n" instead, so it differs from an item's.
QString LocalStore::itemLabel(ItemFolder folder, const QString& uid, const QString& name) {
  return kindOf(folder).labelPrefix + uid + "\n" + name;
}

// The order matters: a bad name throws before anything is touched, and the identity is checked
// before makeFolder could bring back the folder of a deleted one.
QString LocalStore::itemWriteFile(ItemFolder folder, const QString& identity, const QString& uid,
                                  const QString& name) {
  const QString path = itemPath(folder, identity, uid, name);
  checkLive(identity);
  makeFolder(itemDir(folder, identity, uid));
  return path;
}

// Nothing here is awaited, and a QCoro task starts at once, so key and bytes are done with when
// the call returns.
QCoro::Task<void> LocalStore::saveItemFile(ItemFolder folder, QString identity, QString uid, QString name,
                                           const SecretBytes& key, const QByteArray& bytes) {
  const QString path = itemWriteFile(folder, identity, uid, name);
  atomicWrite(path, cipher_.seal(key, itemLabel(folder, uid, name), bytes));
  co_return;
}

QCoro::Task<QByteArray> LocalStore::loadItemFile(ItemFolder folder, QString identity, QString uid, QString name,
                                                 const SecretBytes& key) {
  const QString path = itemPath(folder, identity, uid, name);
  co_return cipher_.open(key, itemLabel(folder, uid, name), files_.read(path));
}

QCoro::Task<void> LocalStore::deleteItemFile(ItemFolder folder, QString identity, QString uid, QString name) {
  removeFile(itemPath(folder, identity, uid, name));
  co_return;
}

QCoro::Task<void> LocalStore::dropUntrackedItemFiles(ItemFolder folder, QString identity, QString uid,
                                                     QSet<QString> names) {
  const QString dir = itemDir(folder, identity, uid);
  if (!pathExists(dir)) co_return;
  for (const QString& name : plainFilesIn(dir)) {
    if (folder == ItemFolder::outbox && name == outboxListName) continue;
    if (!names.contains(name)) removeFile(dir + "/" + name);
  }
}

// Returns the bytes as stored, without the cipher: this is the reader for what copyBlobToFav
// wrote, not for saveItemFile's output.
QCoro::Task<std::optional<QByteArray>> LocalStore::loadFavBlob(QString identity, QString uid, QString name) {
  const QString path = itemPath(ItemFolder::favorites, identity, uid, name);
  if (!pathExists(path)) co_return std::nullopt;
  co_return files_.read(path);
}

QCoro::Task<void> LocalStore::copyBlobToFav(QString identity, QString uid, QString blobId, QString name) {
  checkItemName(name);
  const QString source = blobPath(identity, blobId);
  if (!pathExists(source)) throw StateError("blob not cached");
  // The argument is evaluated first, so the folder exists before the copy starts.
  copyInto(source, itemWriteFile(ItemFolder::favorites, identity, uid, name));
  co_return;
}

QCoro::Task<void> LocalStore::saveOutbox(QString identity, QString uid, const SecretBytes& key,
                                         const QList<Json>& entries) {
  checkLive(identity);
  const QString dir = itemDir(ItemFolder::outbox, identity, uid);
  makeFolder(dir);
  Json list = Json::array();
  for (const Json& entry : entries) list.push_back(entry);
  // Sealed before the write is queued: the lambda carries finished ciphertext and needs neither
  // the key nor the entries later.
  const QByteArray sealed = cipher_.seal(key, outboxLabel(uid), models::jsonBytes(list));
  const QString path = dir + "/" + outboxListName;
  QCoro::Task<void> writing = queuedNow(path, [this, path, sealed] { atomicWrite(path, sealed); });
  co_await std::move(writing);
}

QCoro::Task<QList<Json>> LocalStore::loadOutbox(QString identity, QString uid, const SecretBytes& key) {
  const QString path = itemDir(ItemFolder::outbox, identity, uid) + "/" + outboxListName;
  // No list yet means an empty outbox; a list that is there but not an array is an error.
  if (!pathExists(path)) co_return QList<Json>{};
  const Json list = openJsonFile(path, key, outboxLabel(uid));
  if (!list.is_array()) throw models::JsonError(models::JsonError::Kind::type, "not a JSON array");
  co_return QList<Json>(list.begin(), list.end());
}

QCoro::Task<void> LocalStore::deleteOutboxDir(QString identity, QString uid) {
  removeFolder(itemDir(ItemFolder::outbox, identity, uid));
  co_return;
}

}  // namespace velaro::app
