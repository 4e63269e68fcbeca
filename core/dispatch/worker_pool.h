#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

// The threads that run asynchronous calls: a fixed number of workers taking
// jobs from one unbounded first-in, first-out queue.
namespace velaro::dispatch {

// One queued call. Its run step traps everything: nothing leaves it.
class Job {
 public:
  virtual ~Job() = default;
  virtual void run() noexcept = 0;
};

template <class F>
std::unique_ptr<Job> make_job(F&& body) {
  struct Body final : Job {
    explicit Body(F&& body_of_job) : body(std::forward<F>(body_of_job)) {}
    void run() noexcept override { body(); }
    std::decay_t<F> body;
  };
  return std::make_unique<Body>(std::forward<F>(body));
}

class WorkerPool {
 public:
  explicit WorkerPool(std::size_t workers);
  WorkerPool(const WorkerPool&) = delete;
  WorkerPool& operator=(const WorkerPool&) = delete;
  // Runs what is queued, then joins the workers.
  ~WorkerPool();

  void execute(std::unique_ptr<Job> job);
  std::size_t size() const { return workers_.size(); }

 private:
  void work();

  std::mutex mutex_;
  std::condition_variable ready_;
  std::deque<std::unique_ptr<Job>> queue_;
  bool stopping_ = false;
  std::vector<std::thread> workers_;
};

// The number of logical processors, at least 1.
std::size_t logical_processor_count();

}  // namespace velaro::dispatch
