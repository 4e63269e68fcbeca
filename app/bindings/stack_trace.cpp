/*
 * Lists the innermost 64 frames at most, each line led by a line break so the text can follow a
 * message.
 */
#include "bindings/stack_trace.h"

#include <execinfo.h>

#include <cstdlib>
#include <memory>

namespace velaro::app {

QString stackTrace() {
  void* frames[64];
  const int count = backtrace(frames, 64);
  // The strings live in one allocated block, so a single free() releases them all; if it is null,
  // the frames show as "?".
  std::unique_ptr<char*, decltype(&std::free)> symbols(backtrace_symbols(frames, count), &std::free);
  QString trace;
  for (int i = 0; i < count; ++i) {
    trace +=
        QStringLiteral("\n  #%1 %2").arg(i).arg(symbols ? QString::fromLocal8Bit(symbols.get()[i]) : "?");
  }
  return trace;
}

}  // namespace velaro::app
