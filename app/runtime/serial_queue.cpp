/*
 * Passes a queue's turn from a finished job to the one waiting longest, and drops a key's queue
 * with its last user.
 */
#include "runtime/serial_queue.h"

#include <QCoreApplication>
#include <QMetaObject>

namespace velaro::app {

bool SerialQueue::Turn::await_ready() noexcept {
  if (queue.busy_) return false;
  queue.busy_ = true;
  return true;
}

void SerialQueue::passOn() {
  if (waiting_.empty()) {
    busy_ = false;
    return;
  }
  std::coroutine_handle<> next = waiting_.front();
  waiting_.pop_front();
  // busy_ stays true here, so a run() called before next resumes queues up behind it.
  QMetaObject::invokeMethod(QCoreApplication::instance(), [next] { next.resume(); }, Qt::QueuedConnection);
}

KeyedQueue::Use::Use(KeyedQueue& keyed, QString usedKey, std::shared_ptr<Slot> usedSlot)
    : owner(keyed), key(std::move(usedKey)), slot(std::move(usedSlot)) {
  ++slot->users;
}

KeyedQueue::Use::~Use() {
  if (--slot->users == 0) owner.slots_.remove(key);
}

}  // namespace velaro::app
