/*
 * Diverts Qt's process-wide message handler into the living capture until its destructor restores
 * the previous one.
 */
#include "support/log_capture.h"

#include <cassert>

namespace velaro::testing {

namespace {
LogCapture* active = nullptr;
}

LogCapture::LogCapture() : previous_(qInstallMessageHandler(&LogCapture::collect)) {
  assert(active == nullptr);
  active = this;
}

LogCapture::~LogCapture() {
  active = nullptr;
  qInstallMessageHandler(previous_);
}

void LogCapture::collect(QtMsgType, const QMessageLogContext&, const QString& line) {
  // Null just after the handler is installed and just before it is restored; lines arriving then
  // are dropped.
  if (active) active->lines_.append(line);
}

}  // namespace velaro::testing
