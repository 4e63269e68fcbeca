#pragma once

#include <QRegularExpression>
#include <QString>
#include <QStringList>
#include <algorithm>

namespace velaro::testing {

// Lines of Qt's own that name a QML file but come from no fault of the
// program's QML.
inline const QStringList kQtNoise = {
    // Qt's own QML files (the controls' styles, the dialogs' fallbacks),
    // which warn of the bare X server of the tests, not of the program.
    QStringLiteral("qrc:/qt-project.org/"),
};

// The QML warnings and errors in the program's output: lines naming a QML
// file and line (binding loops, TypeErrors, ReferenceErrors, failed
// assignments) and the engine's own "QML" warnings, less Qt's noise.
inline QStringList qmlComplaints(const QString& output) {
  static const QRegularExpression complaint(QStringLiteral(R"(\.qml:\d+|^QML )"));
  QStringList found;
  for (const QString& line : output.split(QLatin1Char('\n'))) {
    if (!complaint.match(line).hasMatch()) continue;
    const bool noise = std::any_of(kQtNoise.cbegin(), kQtNoise.cend(),
                                   [&line](const QString& known) { return line.contains(known); });
    if (!noise) found.append(line);
  }
  return found;
}

}  // namespace velaro::testing
