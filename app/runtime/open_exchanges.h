#pragma once

#include <qcoro/qcorotask.h>

#include <memory>
#include <set>
#include <vector>

#include "runtime/work_count.h"

// The exchanges of a transport that its owner closes at the end of the
// process: each is known while it lives, so that the close aborts it and the
// owner can wait until the last one went. Exchange has abort(). Shared with
// the exchanges, which may go after the transport; main thread only.
namespace velaro::app {

template <class Exchange>
class OpenExchanges {
 public:
  // Counts the exchange until leave().
  void enter(Exchange* exchange) {
    exchanges_.insert(exchange);
    count_.add();
  }
  void leave(Exchange* exchange) {
    exchanges_.erase(exchange);
    count_.done();
  }

  void abortAll() {
    // Aborting only wakes the waiters later, but the set is copied all the same.
    const std::vector<Exchange*> running(exchanges_.begin(), exchanges_.end());
    for (Exchange* exchange : running) {
      if (exchanges_.contains(exchange)) exchange->abort();
    }
  }

  // Completes once no exchange is left, also those nobody awaits any more.
  static QCoro::Task<void> drained(std::shared_ptr<OpenExchanges> open) { co_await open->count_.drained(); }

 private:
  std::set<Exchange*> exchanges_;
  WorkCount count_;
};

}  // namespace velaro::app
