/*
 * Awaits a step and turns an exception from it into a log line and a false result, so the caller
 * can go on.
 */
#include "state/conversations/failure_scopes.h"

#include "runtime/log.h"

namespace velaro::app {

QCoro::Task<bool> logged(QCoro::Task<void> step, QString what) {
  std::exception_ptr failure;
  try {
    co_await std::move(step);
  } catch (...) {
    failure = std::current_exception();
  }
  if (failure) relayLog(what + QStringLiteral(" failed: ") + logType(failure));
  co_return !failure;
}

}  // namespace velaro::app
