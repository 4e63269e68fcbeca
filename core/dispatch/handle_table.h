#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <utility>

#include "base/error.h"
#include "dispatch/serial_queue.h"

// Objects that live in the core while the app holds them by a number: each
// registered handle has a count of holds (one per owner, one per call in
// flight) and is unregistered when the last hold is given back. Objects are
// destroyed outside the table's lock, on the thread that gave the last hold
// back. Values start at 1 and are never reused.
namespace velaro::dispatch {

template <class T>
class HandleTable {
 public:
  // A resolved handle: a reference to the object and one hold, given back
  // when it is released or destroyed.
  class Held {
   public:
    Held(Held&& other) noexcept
        : table_(std::exchange(other.table_, nullptr)),
          value_(other.value_),
          object_(std::move(other.object_)),
          calls_(std::move(other.calls_)) {}
    Held& operator=(Held&&) = delete;
    ~Held() { release(); }

    T& object() const { return *object_; }
    SerialQueue& calls() const { return *calls_; }

    void release() {
      if (auto* table = std::exchange(table_, nullptr)) {
        table->release(value_);
        object_.reset();
      }
    }

   private:
    friend class HandleTable;
    Held(HandleTable* table, std::uint64_t value, std::shared_ptr<T> object,
         std::shared_ptr<SerialQueue> calls)
        : table_(table), value_(value), object_(std::move(object)), calls_(std::move(calls)) {}

    HandleTable* table_;
    std::uint64_t value_;
    std::shared_ptr<T> object_;
    std::shared_ptr<SerialQueue> calls_;
  };

  HandleTable() = default;
  HandleTable(const HandleTable&) = delete;
  HandleTable& operator=(const HandleTable&) = delete;

  // Registers the object with one hold, which belongs to the caller.
  std::uint64_t add(std::shared_ptr<T> object) {
    std::lock_guard lock(mutex_);
    const std::uint64_t value = next_value_++;
    entries_.emplace(value, Entry{std::move(object), std::make_shared<SerialQueue>(), 1});
    return value;
  }

  // Takes over one hold that the caller already added (the app's hold for the
  // call). A value that names nothing is a panic of the call.
  Held resolve(std::uint64_t value) {
    std::lock_guard lock(mutex_);
    auto entry = entries_.find(value);
    if (entry == entries_.end())
      throw Panic("no database handle " + std::to_string(value) + " is registered");
    return Held(this, value, entry->second.object, entry->second.calls);
  }

  // False when the value names nothing.
  bool retain(std::uint64_t value) {
    std::lock_guard lock(mutex_);
    auto entry = entries_.find(value);
    if (entry == entries_.end()) return false;
    ++entry->second.holds;
    return true;
  }

  bool release(std::uint64_t value) {
    std::shared_ptr<T> last_reference;
    {
      std::lock_guard lock(mutex_);
      auto entry = entries_.find(value);
      if (entry == entries_.end()) return false;
      if (--entry->second.holds == 0) {
        last_reference = std::move(entry->second.object);
        entries_.erase(entry);
      }
    }
    return true;
  }

 private:
  struct Entry {
    std::shared_ptr<T> object;
    std::shared_ptr<SerialQueue> calls;
    std::uint64_t holds;
  };

  std::mutex mutex_;
  std::unordered_map<std::uint64_t, Entry> entries_;
  std::uint64_t next_value_ = 1;
};

}  // namespace velaro::dispatch
