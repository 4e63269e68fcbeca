#pragma once

#include <qcoro/qcorotask.h>

#include <functional>
#include <utility>

// One count of the uploads and downloads running now, for whatever wants to
// keep the process alive while any runs. Main thread only.
namespace velaro::app::media {

class BackgroundTransfers {
 public:
  static BackgroundTransfers& instance();

  int running() const { return running_; }
  // Called when the count leaves 0 and when it comes back to 0.
  void setHook(std::function<void(bool anyRunning)> hook) { hook_ = std::move(hook); }

  // The task's result or failure; it is counted while it runs.
  template <class T>
  QCoro::Task<T> run(QCoro::Task<T> task) {
    Counted counted(*this);
    co_return co_await std::move(task);
  }

 private:
  struct Counted {
    explicit Counted(BackgroundTransfers& owner);
    Counted(const Counted&) = delete;
    Counted& operator=(const Counted&) = delete;
    ~Counted();
    BackgroundTransfers& owner;
  };

  int running_ = 0;
  std::function<void(bool anyRunning)> hook_;
};

}  // namespace velaro::app::media
