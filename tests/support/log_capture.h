#pragma once

#include <QString>
#include <QStringList>
#include <QtMessageHandler>

namespace velaro::testing {

// Collects the debug console lines written while it lives (one at a time).
class LogCapture {
 public:
  LogCapture();
  ~LogCapture();
  LogCapture(const LogCapture&) = delete;
  LogCapture& operator=(const LogCapture&) = delete;

  const QStringList& lines() const { return lines_; }

 private:
  static void collect(QtMsgType type, const QMessageLogContext& context, const QString& line);

  QStringList lines_;
  QtMessageHandler previous_;
};

}  // namespace velaro::testing
