/*
 * Bridges a thread pool and a coroutine through a signal object that lives in the coroutine's
 * frame.
 */
#include "channels/worker_call.h"

#include <qcoro/qcorosignal.h>

#include <memory>

#include "channels/finished_signal.h"

namespace velaro::host {

QCoro::Task<void> onWorker(QThreadPool& pool, std::function<void()> work) {
  auto done = std::make_unique<FinishedSignal>();
  FinishedSignal* signal = done.get();
  pool.start([work = std::move(work), signal] {
    work();
    // The queued call waits for the caller's event loop, so even work that ends at once cannot
    // emit before the co_await below has connected.
    QMetaObject::invokeMethod(signal, &FinishedSignal::finish, Qt::QueuedConnection);
  });
  co_await qCoro(signal, &FinishedSignal::finished);
}

}  // namespace velaro::host
