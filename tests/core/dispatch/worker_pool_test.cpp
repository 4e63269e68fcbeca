/*
 * Checks that WorkerPool starts jobs in queue order, runs no more at once than it has workers, and
 * finishes what is queued before its destructor returns. Jobs records each start and then blocks
 * on a shared gate, so a test can fill the queue before letting anything end.
 */
#include "dispatch/worker_pool.h"

#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <mutex>
#include <optional>
#include <vector>

namespace velaro::dispatch {
namespace VELARO_FILE_SCOPE {

// Jobs that wait until they are let go, recording the order in which they start.
class Jobs {
 public:
  void add(WorkerPool& pool, int number) {
    // Each job copies the shared future, so a single let_go() frees them all. It also captures
    // this, so Jobs must outlive the pool.
    pool.execute(make_job([this, number, gate = gate_opened_] {
      {
        // The lock ends with this block; holding it during the wait would stop other jobs from
        // recording their start.
        std::lock_guard lock(mutex_);
        started_.push_back(number);
      }
      running_.fetch_add(1);
      peak_ = std::max(peak_.load(), running_.load());
      gate.wait();
      running_.fetch_sub(1);
    }));
  }
  void let_go() { gate_.set_value(); }
  std::vector<int> started() {
    std::lock_guard lock(mutex_);
    return started_;
  }
  int peak() const { return peak_; }

 private:
  std::promise<void> gate_;
  std::shared_future<void> gate_opened_ = gate_.get_future().share();
  std::mutex mutex_;
  std::vector<int> started_;
  std::atomic<int> running_{0};
  std::atomic<int> peak_{0};
};

TEST(WorkerPool, JobsStartInTheOrderTheyWereQueued) {
  Jobs jobs;
  {
    WorkerPool pool(1);
    for (int i = 0; i < 20; ++i) jobs.add(pool, i);
    jobs.let_go();
  }
  std::vector<int> expected(20);
  for (int i = 0; i < 20; ++i) expected[i] = i;
  EXPECT_EQ(jobs.started(), expected);
}

TEST(WorkerPool, AtMostOneJobPerWorkerRunsAndTheRestWait) {
  Jobs jobs;
  std::optional<WorkerPool> pool(std::in_place, 3);
  for (int i = 0; i < 8; ++i) jobs.add(*pool, i);
  while (jobs.started().size() < 3) std::this_thread::yield();
  // All three workers are busy: the fourth job has not started.
  EXPECT_EQ(jobs.started().size(), 3u);
  jobs.let_go();
  // Destroying the pool waits for the five queued jobs as well as the three running.
  pool.reset();
  EXPECT_EQ(jobs.started().size(), 8u);
  EXPECT_LE(jobs.peak(), 3);
}

}  // namespace
}  // namespace velaro::dispatch
