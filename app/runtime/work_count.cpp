#include "runtime/work_count.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <utility>

namespace velaro::app {

void WorkCount::done() {
  if (--count_ > 0) return;
  for (std::coroutine_handle<> waiter : std::exchange(waiters_, {})) {
    QMetaObject::invokeMethod(
        QCoreApplication::instance(), [waiter] { waiter.resume(); }, Qt::QueuedConnection);
  }
}

QCoro::Task<void> WorkCount::drained() {
  // Work may have started again before a waiter's turn came.
  while (count_ > 0) {
    Wait wait{*this};
    co_await wait;
  }
}

}  // namespace velaro::app
