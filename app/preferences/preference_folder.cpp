/*
 * Reads, replaces and deletes small text files in one folder. Failures come back as an empty
 * optional or false, and nothing is logged here.
 */
#include "preferences/preference_folder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace velaro::app {

QString PreferenceFolder::filePath(const QString& name) const { return path_ + QLatin1Char('/') + name; }

std::optional<QString> PreferenceFolder::read(const QString& name) const {
  QFile file(filePath(name));
  if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
  const QByteArray content = file.readAll();
  // readAll() returns whatever it got even when reading fails, so the error is checked separately.
  // An empty file gives an empty string, not none.
  if (file.error() != QFileDevice::NoError) return std::nullopt;
  return QString::fromUtf8(content).trimmed();
}

bool PreferenceFolder::exists(const QString& name) const { return QFileInfo::exists(filePath(name)); }

bool PreferenceFolder::write(const QString& name, const QString& content) const {
  if (!QDir().mkpath(path_)) return false;
  QSaveFile file(filePath(name));
  if (!file.open(QIODevice::WriteOnly)) return false;
  const QByteArray bytes = content.toUtf8();
  if (file.write(bytes) != bytes.size()) {
    file.cancelWriting();
    return false;
  }
  return file.commit();
}

bool PreferenceFolder::remove(const QString& name) const {
  QFile file(filePath(name));
  // Deleting a file that is absent fails, yet counts as success because the file is gone.
  return file.remove() || !file.exists();
}

}  // namespace velaro::app
