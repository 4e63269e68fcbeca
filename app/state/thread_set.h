#pragma once

#include <map>
#include <memory>

#include "models/thread.h"

namespace velaro::app {

// Threads by object, each kept alive while it is in the set.
class ThreadSet {
 public:
  void add(std::shared_ptr<models::Thread> thread) {
    const models::Thread* key = thread.get();
    threads_.insert_or_assign(key, std::move(thread));
  }
  void remove(const models::Thread* thread) { threads_.erase(thread); }
  bool contains(const models::Thread* thread) const { return threads_.contains(thread); }
  bool isEmpty() const { return threads_.empty(); }
  std::size_t size() const { return threads_.size(); }
  // Removes the threads of the other set that are still here.
  void removeAll(const ThreadSet& other) {
    for (const auto& [key, thread] : other.threads_) threads_.erase(key);
  }

 private:
  std::map<const models::Thread*, std::shared_ptr<models::Thread>> threads_;
};

}  // namespace velaro::app
