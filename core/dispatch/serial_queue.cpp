#include "dispatch/serial_queue.h"

namespace velaro::dispatch {

void SerialQueue::schedule(WorkerPool& pool) {
  pool.execute(make_job([self = shared_from_this(), &pool] { self->run_next(pool); }));
}

// One call per pool job: calls on other handles queued meanwhile get their turn.
void SerialQueue::run_next(WorkerPool& pool) {
  std::unique_ptr<Job> job;
  {
    std::lock_guard lock(mutex_);
    job = std::move(pending_.front());
    pending_.pop_front();
  }
  job->run();
  job.reset();
  bool more = false;
  {
    std::lock_guard lock(mutex_);
    more = !pending_.empty();
    running_ = more;
  }
  if (more) schedule(pool);
}

}  // namespace velaro::dispatch
