/*
 * Suspends a coroutine until a condition holds, with a signal as the prompt to look again and a
 * timer that fires the same signal.
 */
#include "platform_wait.h"

#include <qcoro/qcorosignal.h>

namespace velaro::app::voice {

QCoro::Task<bool> waitFor(Wakeup& wakeup, Clock& clock, qint64 limitMs, std::function<bool()> done) {
  bool expired = false;
  const Timer limit = clock.startTimer(limitMs, [&] {
    expired = true;
    emit wakeup.woke();
  });
  while (!done() && !expired) co_await qCoro(&wakeup, &Wakeup::woke);
  // Asked afresh, so a condition met just as the limit passed still gives true.
  co_return done();
}

}  // namespace velaro::app::voice

#include "moc_platform_wait.cpp"
