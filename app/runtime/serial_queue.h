#pragma once

#include <qcoro/qcorotask.h>

#include <QHash>
#include <QList>
#include <QString>
#include <coroutine>
#include <deque>
#include <memory>
#include <utility>

// Work that must not overlap: saves of one file, sends to one group, the
// frames of one socket. Owned by the service whose work it orders; it must
// outlive the jobs queued on it.
namespace velaro::app {

// Runs jobs one at a time, in the order run() was called. A job's failure
// goes to its own caller and the next job runs all the same.
class SerialQueue {
 public:
  SerialQueue() = default;
  SerialQueue(const SerialQueue&) = delete;
  SerialQueue& operator=(const SerialQueue&) = delete;

  // job() returns a QCoro::Task<T>; run returns a task of the same T.
  template <class Job>
  auto run(Job job) -> decltype(job()) {
    co_await Turn{*this};
    Release release(*this);
    co_return co_await job();
  }

  bool isIdle() const { return !busy_ && waiting_.empty(); }

 private:
  struct Turn {
    SerialQueue& queue;
    bool await_ready() noexcept;
    void await_suspend(std::coroutine_handle<> waiting) { queue.waiting_.push_back(waiting); }
    void await_resume() const noexcept {}
  };
  struct Release {
    SerialQueue& queue;
    explicit Release(SerialQueue& owner) : queue(owner) {}
    Release(const Release&) = delete;
    ~Release() { queue.passOn(); }
  };

  // The next job starts on a later turn of the event loop, so a long queue
  // of quick jobs does not nest one resumption inside the other.
  void passOn();

  bool busy_ = false;
  std::deque<std::coroutine_handle<>> waiting_;
};

// One SerialQueue per key: jobs of one key run one at a time, jobs of
// different keys interleave. A key's queue is dropped once it is idle.
class KeyedQueue {
 public:
  template <class Job>
  auto run(const QString& key, Job job) -> decltype(job()) {
    std::shared_ptr<Slot> slot = slots_.value(key);
    if (!slot) {
      slot = std::make_shared<Slot>();
      slots_.insert(key, slot);
    }
    Use use{*this, key, slot};
    co_return co_await slot->queue.run(std::move(job));
  }

  bool isIdle() const { return slots_.isEmpty(); }
  // The keys with jobs queued or running.
  QList<QString> keys() const { return slots_.keys(); }

 private:
  struct Slot {
    SerialQueue queue;
    int users = 0;
  };
  struct Use {
    KeyedQueue& owner;
    QString key;
    std::shared_ptr<Slot> slot;
    Use(KeyedQueue& keyed, QString usedKey, std::shared_ptr<Slot> usedSlot);
    Use(const Use&) = delete;
    ~Use();
  };

  QHash<QString, std::shared_ptr<Slot>> slots_;
};

}  // namespace velaro::app
