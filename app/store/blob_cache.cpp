#include "runtime/errors.h"
#include "store/file_error.h"
#include "store/file_name_hash.h"
#include "store/local_store.h"
#include "store/store_folders.h"

// The blob cache of an identity: attachments' ciphertext as downloaded or
// uploaded, shared by the identity's sub-accounts.
namespace velaro::app {

QString LocalStore::blobDir(const QString& identity) const { return identityDir(identity) + "/blob"; }

QString LocalStore::blobPath(const QString& identity, const QString& blobId) const {
  return blobDir(identity) + "/" + fileNameHash(blobId) + ".bin";
}

QCoro::Task<QString> LocalStore::saveBlob(QString identity, QString blobId, QByteArray bytes) {
  checkLive(identity);
  makeFolder(blobDir(identity));
  const QString path = blobPath(identity, blobId);
  atomicWrite(path, bytes);
  co_return path;
}

QCoro::Task<std::optional<QByteArray>> LocalStore::loadBlob(QString identity, QString blobId) {
  const QString path = blobPath(identity, blobId);
  if (!pathExists(path)) co_return std::nullopt;
  co_return files_.read(path);
}

QCoro::Task<bool> LocalStore::hasBlob(QString identity, QString blobId) {
  co_return pathExists(blobPath(identity, blobId));
}

QCoro::Task<void> LocalStore::deleteBlob(QString identity, QString blobId) {
  removeFile(blobPath(identity, blobId));
  co_return;
}

QCoro::Task<void> LocalStore::adoptBlob(QString identity, QString blobId, QString sourcePath) {
  checkLive(identity);
  makeFolder(blobDir(identity));
  const QString target = blobPath(identity, blobId);
  try {
    files_.rename(sourcePath, target);
    co_return;
  } catch (const FileError&) {
    // Another volume: copy, and give the source up only once the copy is in place.
  }
  copyInto(sourcePath, target);
  removeFile(sourcePath);
}

}  // namespace velaro::app
