#pragma once

#include <QProcess>
#include <QString>

namespace velaro::testing {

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
