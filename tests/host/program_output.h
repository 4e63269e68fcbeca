#pragma once

#include <QDir>
#include <QProcess>
#include <QString>

namespace velaro::testing {

// A run of SorvaniChat kept inside the folder: its runtime folder (the
// single-instance socket) and data home there, Qt Quick's default renderer
// as people have it (whatever the test's own environment chose), and its
// output merged for waitForLine.
inline void keepInside(QProcess& program, const QString& folder) {
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), folder);
  environment.insert(QStringLiteral("XDG_DATA_HOME"), QDir(folder).filePath(QStringLiteral("data")));
  environment.remove(QStringLiteral("QT_QUICK_BACKEND"));
  program.setProcessEnvironment(environment);
  program.setProcessChannelMode(QProcess::MergedChannels);
}

// Reads the program's diagnostic output until a line holds the text; false
// when it stays silent for 30 s.
inline bool waitForLine(QProcess& process, const QString& text, QString& seen) {
  while (!seen.contains(text)) {
    if (!process.waitForReadyRead(30000)) return false;
    seen += QString::fromUtf8(process.readAll());
  }
  return true;
}

}  // namespace velaro::testing
