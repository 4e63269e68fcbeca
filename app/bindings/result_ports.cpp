/*
 * Pairs results posted by the core with the coroutines that wait for them. A caller opens a port,
 * gives its number to the core and awaits arrival(); post() queues the message to the registry's
 * thread, where deliver() takes the port out of the table and resumes the waiter. The table has no
 * lock, so ports must be opened and destroyed on that same thread. Until instance() has run once,
 * post() returns false.
 */
#include "bindings/result_ports.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <atomic>

#include "bindings/core_exceptions.h"

namespace velaro::app {
namespace {

std::atomic<ResultPorts*> registry{nullptr};

}  // namespace

ResultPorts& ResultPorts::instance() {
  // Never destroyed: the core may post until the process ends.
  static ResultPorts* const ports = [] {
    auto* created = new ResultPorts();
    registry.store(created);
    // The application object is the sender here, so it must exist before the first call of
    // instance().
    QObject::connect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit, created,
                     [created] { created->failPending(QStringLiteral("the event loop ended")); });
    return created;
  }();
  return *ports;
}

ResultPort ResultPorts::open() {
  const std::int64_t number = next_++;
  auto state = std::make_shared<PortState>();
  ports_.insert(number, state);
  return ResultPort(number, std::move(state));
}

bool ResultPorts::post(std::int64_t port, const CorePostedBytes* message) {
  ResultPorts* ports = registry.load();
  if (ports == nullptr) return false;
  // The struct is copied because delivery runs after post() has returned; the bytes it points to
  // are not copied.
  return QMetaObject::invokeMethod(
      ports, [ports, port, copy = *message] { ports->deliver(port, copy); }, Qt::QueuedConnection);
}

void ResultPorts::deliver(std::int64_t port, CorePostedBytes message) {
  // Wrapped before the lookup, so that the early return below releases the message too.
  PostedResult result(message);
  const std::shared_ptr<PortState> state = ports_.take(port);
  if (!state) return;  // nobody waits any more: the result goes back to the core
  state->result.emplace(std::move(result));
  // The waiter is null when the result comes before the co_await; await_ready() then finds it and
  // the coroutine does not suspend.
  if (state->waiter) state->waiter.resume();
}

void ResultPorts::failPending(const QString& reason) {
  // The table is emptied first, because a resumed coroutine may open or drop ports, which would
  // change the table during the loop.
  const auto waiting = std::exchange(ports_, {});
  for (const std::shared_ptr<PortState>& state : waiting) {
    state->failure = reason;
    if (state->waiter) state->waiter.resume();
  }
}

ResultPort::~ResultPort() {
  // A moved-from port has no state and so leaves the entry to its new owner.
  if (state_) ResultPorts::instance().ports_.remove(number_);
}

PostedResult PortArrival::await_resume() {
  if (state_->failure) {
    throw CoreStateError(QStringLiteral("no result from the core: %1").arg(*state_->failure));
  }
  // The result is moved out, so a port can be awaited for it once.
  return std::move(*state_->result);
}

}  // namespace velaro::app
