/*
 * Runs jobs on a fixed set of threads fed from one queue under a mutex; destruction lets the
 * workers empty the queue before it joins them.
 */
#include "dispatch/worker_pool.h"

#include <algorithm>

namespace velaro::dispatch {

WorkerPool::WorkerPool(std::size_t workers) {
  workers_.reserve(workers);
  for (std::size_t i = 0; i < workers; ++i) workers_.emplace_back([this] { work(); });
}

WorkerPool::~WorkerPool() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  ready_.notify_all();
  for (std::thread& worker : workers_) worker.join();
}

void WorkerPool::execute(std::unique_ptr<Job> job) {
  {
    std::lock_guard lock(mutex_);
    queue_.push_back(std::move(job));
  }
  ready_.notify_one();
}

void WorkerPool::work() {
  for (;;) {
    std::unique_ptr<Job> job;
    {
      std::unique_lock lock(mutex_);
      ready_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
      // An empty queue after the wait means that the pool is stopping. While jobs remain, workers
      // go on taking them even then.
      if (queue_.empty()) return;
      job = std::move(queue_.front());
      queue_.pop_front();
    }
    // Runs outside the lock, so other workers can take jobs and this job can call execute()
    // itself.
    job->run();
  }
}

std::size_t logical_processor_count() {
  // hardware_concurrency() may return 0 when the number is unknown.
  return std::max<std::size_t>(1, std::thread::hardware_concurrency());
}

}  // namespace velaro::dispatch
