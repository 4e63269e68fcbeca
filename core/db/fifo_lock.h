#pragma once

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <set>

namespace velaro::db {

// A lock that its users hold one after another in the order in which they
// took their tickets. A ticket may be taken well before the wait for it (when
// a call is queued), so that calls keep their order even when the threads
// that run them start in another.
class FifoLock {
 public:
  std::uint64_t take_ticket();

  // Blocks until every earlier ticket is finished.
  void wait_for(std::uint64_t ticket);

  // Ends a ticket's turn, or gives up a place that was never waited for;
  // either way the next ticket may go.
  void finish(std::uint64_t ticket);

 private:
  std::mutex mutex_;
  std::condition_variable turn_changed_;
  std::uint64_t next_ticket_ = 0;
  std::uint64_t serving_ = 0;
  std::set<std::uint64_t> given_up_;
};

}  // namespace velaro::db
