/*
 * Wraps POSIX and std::filesystem calls and turns their error codes into FileError. The error_code
 * overloads are used because the others would throw filesystem_error instead.
 */
#include "store/store_folders.h"

#include <sys/stat.h>

#include <cerrno>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <filesystem>
#include <system_error>

#include "store/file_error.h"

namespace velaro::app {
namespace {

std::filesystem::path nativePath(const QString& path) { return QFile::encodeName(path).toStdString(); }

}  // namespace

void makeFolder(const QString& path) {
  // Nearly always there already: one system call says so.
  if (::mkdir(QFile::encodeName(path).constData(), 0700) == 0 || errno == EEXIST) return;
  // Other mkdir failures land here, a missing parent among them; create_directories then makes the
  // whole chain or gives the error to report.
  std::error_code error;
  std::filesystem::create_directories(nativePath(path), error);
  if (error) throw FileError("create folder", path, QString::fromStdString(error.message()));
}

void removeFolder(const QString& path) {
  std::error_code error;
  std::filesystem::remove_all(nativePath(path), error);
  if (error) throw FileError("remove folder", path, QString::fromStdString(error.message()));
}

void removeFile(const QString& path) {
  std::error_code error;
  // remove tells of a missing file through its return value, not through error, so that case
  // passes silently.
  std::filesystem::remove(nativePath(path), error);
  if (error) throw FileError("remove", path, QString::fromStdString(error.message()));
}

// Follows symbolic links: one whose target is gone counts as missing.
bool pathExists(const QString& path) { return QFileInfo::exists(path); }

void moveAside(const QString& from, const QString& to) {
  makeFolder(QFileInfo(to).path());
  // rename would silently replace an existing file, so the target is checked first.
  if (pathExists(to)) throw FileError("move", to, QStringLiteral("the target exists"));
  std::error_code error;
  std::filesystem::rename(nativePath(from), nativePath(to), error);
  if (error) throw FileError("move", from, QString::fromStdString(error.message()));
}

QStringList plainFilesIn(const QString& folder) {
  QStringList names;
  std::error_code error;
  for (std::filesystem::directory_iterator entry(nativePath(folder), error), end; !error && entry != end;
       entry.increment(error)) {
    // The entry's own type, as the listing gave it: no stat per file (an
    // identity's folder holds three files a chat), nor one of a link's target.
    if (!entry->is_symlink(error) && entry->is_regular_file(error)) {
      names.append(QFile::decodeName(entry->path().filename().c_str()));
    }
  }
  // A listing that fails to open or to advance ends the loop with error set, so no partial list is
  // returned.
  if (error) throw FileError("list", folder, QString::fromStdString(error.message()));
  return names;
}

}  // namespace velaro::app
