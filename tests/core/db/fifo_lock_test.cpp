/*
 * Checks that FifoLock serves waiters by ticket number: threads start from the highest ticket
 * down, yet the log must come out ascending.
 */
#include "db/fifo_lock.h"

#include <gtest/gtest.h>

#include <mutex>
#include <thread>
#include <vector>

namespace velaro::db {
namespace VELARO_FILE_SCOPE {

TEST(FifoLock, ServesTicketsInOrderWhateverOrderTheWaitersArriveIn) {
  FifoLock lock;
  std::vector<std::uint64_t> tickets;
  for (int i = 0; i < 6; ++i) tickets.push_back(lock.take_ticket());

  std::mutex log_mutex;
  std::vector<std::uint64_t> served;
  std::vector<std::thread> waiters;
  for (auto it = tickets.rbegin(); it != tickets.rend(); ++it) {
    if (*it == 3) continue;  // given up below
    // The ticket is copied into the thread, since the iterator moves on while the thread runs.
    waiters.emplace_back([&, ticket = *it] {
      lock.wait_for(ticket);
      {
        const std::lock_guard guard(log_mutex);
        served.push_back(ticket);
      }
      lock.finish(ticket);
    });
  }
  // Ticket 3 has no waiter; unless it is finished here, 4 and 5 would wait forever and the joins
  // would hang.
  lock.finish(3);
  for (auto& waiter : waiters) waiter.join();
  EXPECT_EQ(served, (std::vector<std::uint64_t>{0, 1, 2, 4, 5}));
}

}  // namespace
}  // namespace velaro::db
