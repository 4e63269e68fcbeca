#include "runtime/detached.h"

#include <exception>

#include "runtime/log.h"

namespace velaro::app {

namespace {

QCoro::Task<void> runDetached(QCoro::Task<void> task, QString what) {
  try {
    co_await std::move(task);
  } catch (...) {
    relayLog(what + QStringLiteral(" failed: ") + logErr(std::current_exception()));
  }
}

}  // namespace

QCoro::Task<bool> logTypeOnFailure(QCoro::Task<void> task, QString failedLine) {
  try {
    co_await std::move(task);
  } catch (...) {
    relayLog(failedLine + logType(std::current_exception()));
    co_return false;
  }
  co_return true;
}

void startDetached(QCoro::Task<void> task, QString what) {
  // A QCoro task that is dropped unfinished runs to its end and frees itself.
  runDetached(std::move(task), std::move(what));
}

}  // namespace velaro::app
