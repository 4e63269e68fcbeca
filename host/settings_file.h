#pragma once

#include <QHash>
#include <QString>
#include <QStringList>

namespace velaro::host {

// The settings file beside the app's data: one "name = value" a line, "#"
// starting a comment line, blank lines ignored. The names are those of the
// launch options without their dashes in front.
inline const QString kSettingsFileName = QStringLiteral("settings.conf");

struct SettingsFile {
  QHash<QString, QString> values;
  // One clear line for each line that was not understood, naming the file
  // and the line; those lines are left out of the values.
  QStringList problems;
};

// The file's settings among the known names; a missing file holds none.
SettingsFile readSettingsFile(const QString& path, const QStringList& knownNames);

}  // namespace velaro::host
