/*
 * Maps identities to hashed folders below the root and guards what happens to them. Writers get
 * their path through a live check that also creates the folder, and steps given the same key line
 * up in a queue. Before an identity's folder is deleted or moved aside, its database and held-open
 * logs are closed. The deleted marks live in memory, so a new process starts without them.
 */
#include "store/local_store.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <utility>

#include "runtime/errors.h"
#include "store/file_error.h"
#include "store/file_name_hash.h"
#include "store/store_folders.h"

namespace velaro::app {

LocalStore::LocalStore(QString root, FileIo& files) : root_(std::move(root)), files_(files) {}

QCoro::Task<std::unique_ptr<LocalStore>> LocalStore::openAt() {
  const QString folder = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
  if (folder.isEmpty()) throw StateError("the application data folder is unknown");
  co_return std::make_unique<LocalStore>(folder);
}

// The reference points into the hash table, and a later insert may move its entries: use or copy
// it before asking for another name.
const QString& LocalStore::remembered(const QString& text) const {
  auto found = nameHashes_.constFind(text);
  if (found == nameHashes_.cend()) found = nameHashes_.insert(text, fileNameHash(text));
  return *found;
}

QString LocalStore::identityDir(const QString& identity) const { return root_ + "/id/" + remembered(identity); }

void LocalStore::checkLive(const QString& identity) const {
  if (deleted_.contains(identity)) throw StateError("identity deleted");
}

QString LocalStore::file(const QString& identity, const QString& name) const {
  return identityDir(identity) + "/" + name;
}

// The live check comes first, so a late write cannot bring back a deleted identity's folder.
QString LocalStore::writeFile(const QString& identity, const QString& name) {
  checkLive(identity);
  makeFolder(identityDir(identity));
  return file(identity, name);
}

namespace {

QCoro::Task<void> runStep(std::function<void()> step) {
  step();
  co_return;
}

}  // namespace

// Closing the key's writer first keeps call order: a later append could otherwise join a write
// step queued ahead of this one and land before it.
QCoro::Task<void> LocalStore::queued(QString key, std::function<QCoro::Task<void>()> step) {
  closeWriter(key);
  return queues_.run(key, std::move(step));
}

QCoro::Task<void> LocalStore::queuedNow(QString key, std::function<void()> step) {
  closeWriter(key);
  return queues_.run(key, [step = std::move(step)] { return runStep(step); });
}

void LocalStore::atomicWrite(const QString& path, QByteArrayView bytes) {
  const QString temporary = path + ".tmp";
  files_.write(temporary, bytes);
  files_.rename(temporary, path);
}

void LocalStore::copyInto(const QString& source, const QString& target) {
  const QString part = target + ".part";
  try {
    files_.copy(source, part);
    files_.rename(part, target);
  } catch (...) {
    // The removal's result is ignored, so the caller gets the copy's or rename's own error.
    QFile::remove(part);
    throw;
  }
}

QCoro::Task<void> LocalStore::deleteIdentity(QString identity) {
  deleted_.insert(identity);
  if (auto found = dbs_.find(identity); found != dbs_.end()) {
    found->second.dispose();
    dbs_.erase(found);
  }
  closeLogsIn(identityDir(identity));
  removeFolder(identityDir(identity));
  co_return;
}

void LocalStore::reopenIdentity(const QString& identity) { deleted_.remove(identity); }

QCoro::Task<QString> LocalStore::keepIdentityAside(QString identity) {
  const QString folder = identityDir(identity);
  if (!pathExists(folder)) co_return QString();
  if (auto found = dbs_.find(identity); found != dbs_.end()) {
    found->second.dispose();
    dbs_.erase(found);
  }
  closeLogsIn(folder);
  const QString prefix = folder + u'/';
  // A new identity's logs reuse these paths, and a mark left behind would make a rewrite set a
  // readable log aside.
  for (auto log = unreadableLogs_.begin(); log != unreadableLogs_.end();) {
    log = log->startsWith(prefix) ? unreadableLogs_.erase(log) : std::next(log);
  }
  const QString base = root_ + "/kept_aside/" + remembered(identity);
  QString aside = base;
  // The first folder takes the bare hash, later ones add _2, _3 and so on, so an earlier one is
  // kept.
  for (int number = 2; pathExists(aside); ++number) aside = base + "_" + QString::number(number);
  moveAside(folder, aside);
  co_return aside;
}

QString LocalStore::mediaTempDir() const { return root_ + "/media_tmp"; }

QString LocalStore::outboxTempDir() const { return root_ + "/outbox_tmp"; }

QCoro::Task<void> LocalStore::clearMediaTemp() {
  removeFolder(mediaTempDir());
  co_return;
}

QCoro::Task<void> LocalStore::clearOutboxTemp() {
  removeFolder(outboxTempDir());
  co_return;
}

}  // namespace velaro::app
