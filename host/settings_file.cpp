/*
 * Turns a text file of "name = value" lines into a lookup table, one line at a time. A line that
 * cannot be used adds a problem text with the path and a line number counted from 1, and reading
 * goes on, so one bad line costs only itself.
 */
#include "settings_file.h"

#include <QFile>
#include <QFileInfo>

namespace velaro::host {

SettingsFile readSettingsFile(const QString& path, const QStringList& knownNames) {
  SettingsFile settings;
  QFile file(path);
  if (!file.exists()) return settings;
  if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
    settings.problems << QStringLiteral("%1: cannot be read (%2)").arg(path, file.errorString());
    return settings;
  }
  const QStringList lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
  for (qsizetype number = 0; number < lines.size(); ++number) {
    const QString line = lines.at(number).trimmed();
    if (line.isEmpty() || line.startsWith(QLatin1Char('#'))) continue;
    const QString where = QStringLiteral("%1:%2").arg(path).arg(number + 1);
    const qsizetype equals = line.indexOf(QLatin1Char('='));
    if (equals < 0) {
      settings.problems << where + QStringLiteral(": not a \"name = value\" line");
      continue;
    }
    const QString name = line.left(equals).trimmed();
    if (!knownNames.contains(name)) {
      settings.problems << where + QStringLiteral(": unknown setting \"%1\"").arg(name);
      continue;
    }
    // Only the first equals sign splits the line, so "a = b=c" stores "b=c" under "a". A name
    // given twice keeps its later value.
    settings.values.insert(name, line.mid(equals + 1).trimmed());
  }
  return settings;
}

}  // namespace velaro::host
