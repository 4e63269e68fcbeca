/*
 * Small file helpers shared by the preference tests.
 */
#pragma once

#include <QDir>
#include <QFile>
#include <QString>

namespace velaro::testing {

// WriteOnly truncates, so a second write leaves nothing of the first.
inline void writeFile(const QString& path, const QByteArray& content) {
  QFile file(path);
  if (file.open(QIODevice::WriteOnly)) file.write(content);
}

// The file's content, or "(missing)".
inline QByteArray readFile(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(missing)");
}

// Hidden entries are listed too, so a leftover temporary dotfile would show up.
inline QStringList entriesOf(const QString& folder) {
  return QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
}

}  // namespace velaro::testing
