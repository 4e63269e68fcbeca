#pragma once

#include <deque>
#include <memory>
#include <mutex>

#include "dispatch/worker_pool.h"

// Runs the calls on one database handle one after another, in the order in
// which they were submitted, on the shared pool: no worker waits for another
// call on the same handle, and a later call never overtakes an earlier one.
namespace velaro::dispatch {

class SerialQueue : public std::enable_shared_from_this<SerialQueue> {
 public:
  // make_job() runs under the queue's lock, so that whatever it takes in call
  // order (a database turn) is taken in the order of the queue.
  template <class MakeJob>
  void submit(WorkerPool& pool, MakeJob&& make_job) {
    bool start = false;
    {
      std::lock_guard lock(mutex_);
      pending_.push_back(make_job());
      start = !running_;
      running_ = true;
    }
    if (start) schedule(pool);
  }

 private:
  void schedule(WorkerPool& pool);
  void run_next(WorkerPool& pool);

  std::mutex mutex_;
  std::deque<std::unique_ptr<Job>> pending_;
  bool running_ = false;
};

}  // namespace velaro::dispatch
