#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <string>
#include <utility>

#include "base/bytes.h"
#include "dispatch/buffers.h"
#include "dispatch/core_codec.h"
#include "dispatch/posting.h"
#include "wire/entry_points.h"

// Helpers of the dispatcher tests: argument buffers made as the app makes
// them, and a post function that collects what the core posts.
namespace velaro::dispatch::testing {

struct ArgumentBytes {
  std::uint8_t* data;
  std::int32_t capacity;
  std::int32_t length;
};

// Raw bytes in a core buffer; `capacity` 0 means exactly their length.
inline ArgumentBytes raw_arguments(const Bytes& bytes, std::int32_t length, std::int32_t capacity = 0) {
  const auto size = static_cast<std::int32_t>(bytes.size());
  if (capacity == 0) capacity = size;
  std::uint8_t* data = allocate_buffer(capacity);
  std::copy(bytes.begin(), bytes.end(), data);
  return {data, capacity, length};
}

template <class Args>
Bytes encoded(const Args& args) {
  Bytes bytes(wire::encoded_size(args));
  wire::Writer writer(bytes);
  wire::encode(writer, args);
  return bytes;
}

template <class Args>
ArgumentBytes arguments(const Args& args) {
  const Bytes bytes = encoded(args);
  return raw_arguments(bytes, static_cast<std::int32_t>(bytes.size()));
}

// The bytes of a synchronous result, which is freed.
inline Bytes take(CoreSyncResult result) {
  Bytes bytes(result.data, result.data + result.length);
  free_sync_result(result);
  return bytes;
}

// A result message: its action code, then its text or value.
inline Bytes message(std::uint8_t code, const Bytes& payload) {
  Bytes bytes(1 + payload.size(), code);
  std::copy(payload.begin(), payload.end(), bytes.begin() + 1);
  return bytes;
}

inline Bytes text_message(std::uint8_t code, const std::string& text) { return message(code, encoded(text)); }

// The text of a result with action code 1 or 3, without the trace that
// follows a panic's text once init_app has run.
inline std::string text_of(const Bytes& result) {
  wire::Reader reader(ByteView(result).subspan(1));
  std::string text = wire::decode<std::string>(reader);
  return text.substr(0, text.find("\nstack backtrace:"));
}

inline std::string panic_of(const Bytes& result) {
  return result.empty() || result[0] != 3 ? "(no panic)" : text_of(result);
}

// What the core posted, port by port, in arrival order.
class PostBox {
 public:
  static PostBox& instance() {
    static PostBox box;
    return box;
  }

  static bool accept(std::int64_t port, const CorePostedBytes* message) {
    PostBox& box = instance();
    {
      std::lock_guard lock(box.mutex_);
      if (box.refuse_) return false;
      box.posted_.emplace_back(port, Bytes(message->data, message->data + message->length));
    }
    message->release(message->data, message->length);
    box.arrived_.notify_all();
    return true;
  }

  // Clears what was posted and makes the core post here.
  void open(bool refuse = false) {
    std::lock_guard lock(mutex_);
    posted_.clear();
    refuse_ = refuse;
    store_post_function(accept);
  }

  std::size_t count() {
    std::lock_guard lock(mutex_);
    return posted_.size();
  }

  // Waits for the message of a port.
  Bytes wait_for(std::int64_t port) {
    std::unique_lock lock(mutex_);
    for (;;) {
      for (auto& [posted_port, bytes] : posted_) {
        if (posted_port == port) return bytes;
      }
      arrived_.wait(lock);
    }
  }

 private:
  std::mutex mutex_;
  std::condition_variable arrived_;
  std::deque<std::pair<std::int64_t, Bytes>> posted_;
  bool refuse_ = false;
};

}  // namespace velaro::dispatch::testing
