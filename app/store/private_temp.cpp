/*
 * Derives folder paths from the runtime folder, the application name and the process id, and
 * creates the folders when one is asked for. No list of them is kept: the sweep reads the owner of
 * an entry from its name and asks the system whether that process lives. Getting a folder or
 * writing a file throws on failure, while the sweep swallows errors. The sweep also deletes the
 * calling process's own folder, so it must finish before anything is put there.
 */
#include "store/private_temp.h"

#include <signal.h>
#include <sys/types.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <cerrno>
#include <limits>

#include "runtime/errors.h"
#include "store/file_error.h"
#include "store/store_folders.h"

namespace velaro::app {
namespace {

constexpr QFileDevice::Permissions kOwnerOnlyFolder =
    QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner;

void ownerOnly(const QString& folder) {
  if (!QFile::setPermissions(folder, kOwnerOnlyFolder)) {
    throw FileError(QStringLiteral("protect folder"), folder, QStringLiteral("its mode cannot be set"));
  }
}

// Shared by every running copy of the program; each has a folder of its own
// below it, named by its process id.
QString appTempRoot() {
  const QString runtime = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
  if (runtime.isEmpty()) throw StateError("the runtime folder is unknown");
  return QDir(runtime).filePath(QCoreApplication::applicationName());
}

QString appTempPath() { return appTempRoot() + u'/' + QString::number(QCoreApplication::applicationPid()); }

// Another copy of the program still uses what it left there.
bool otherCopyRunning(const QString& entry) {
  bool number = false;
  const qint64 pid = entry.toLongLong(&number);
  // Zero and negative ids address process groups in kill, so an entry named "0" would seem to be
  // running. An id above pid_t's range would change in the cast below.
  if (!number || pid <= 0 || pid > std::numeric_limits<pid_t>::max()) return false;
  // Process ids are reused: if this process is 4711, a folder "4711" found by the sweep counts as
  // left over.
  if (pid == QCoreApplication::applicationPid()) return false;
  // Signal 0 delivers nothing and only checks that the process exists; EPERM means it exists but
  // may not be signalled.
  return ::kill(static_cast<pid_t>(pid), 0) == 0 || errno == EPERM;
}

}  // namespace

QString appTempDirectoryPath() {
  const QString folder = appTempPath();
  makePrivateFolder(folder);
  return folder;
}

QCoro::Task<QString> appTempDirectory() { co_return appTempDirectoryPath(); }

QCoro::Task<QString> appTempFolder(QString name) {
  const QString folder = co_await appTempDirectory() + QLatin1Char('/') + name;
  makePrivateFolder(folder);
  co_return folder;
}

QCoro::Task<void> sweepAppTemp() {
  try {
    const QString root = appTempRoot();
    const QStringList entries =
        QDir(root).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System);
    for (const QString& entry : entries) {
      if (otherCopyRunning(entry)) continue;
      const QString path = root + u'/' + entry;
      try {
        // isDir follows links, so a link to a folder is removed itself and its target's content
        // stays.
        if (const QFileInfo found(path); found.isDir() && !found.isSymLink()) {
          removeFolder(path);
        } else {
          QFile::remove(path);
        }
      } catch (...) {
        // Swept at the next start.
      }
    }
  } catch (...) {
    // Swept at the next start.
  }
  co_return;
}

void makePrivateFolder(const QString& path) {
  makeFolder(path);
  // Missing parents got the umask's mode.
  ownerOnly(QFileInfo(path).absolutePath());
  ownerOnly(path);
}

void writePrivateFile(const QString& path, QByteArrayView bytes) {
  QFile file(path);
  // NewOnly makes the open fail when the path exists, and the flush brings out write errors while
  // they can still be reported.
  if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly,
                 QFileDevice::ReadOwner | QFileDevice::WriteOwner) ||
      file.write(bytes.data(), bytes.size()) != bytes.size() || !file.flush()) {
    // Taken before the removal, which can replace the error text.
    const QString reason = file.errorString();
    // A failed open leaves the file closed, so a file that was already there is not deleted.
    if (file.isOpen()) file.remove();
    throw FileError(QStringLiteral("write"), path, reason);
  }
}

void keepPrivate(const QString& path) {
  if (!QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner)) {
    throw FileError(QStringLiteral("protect file"), path, QStringLiteral("its mode cannot be set"));
  }
}

}  // namespace velaro::app
