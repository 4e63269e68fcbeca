/*
 * Hands out numbered turns and admits each when the serving counter reaches its number.
 */
#include "db/fifo_lock.h"

namespace velaro::db {

std::uint64_t FifoLock::take_ticket() {
  const std::lock_guard guard(mutex_);
  return next_ticket_++;
}

void FifoLock::wait_for(std::uint64_t ticket) {
  std::unique_lock guard(mutex_);
  turn_changed_.wait(guard, [&] { return serving_ == ticket; });
}

void FifoLock::finish(std::uint64_t ticket) {
  {
    const std::lock_guard guard(mutex_);
    // With ticket 0 being served, finishing 1 only records it; finishing 0 then moves the counter
    // past both, to 2.
    if (ticket != serving_) {
      given_up_.insert(ticket);
      return;
    }
    ++serving_;
    while (given_up_.erase(serving_) != 0) ++serving_;
  }
  turn_changed_.notify_all();
}

}  // namespace velaro::db
