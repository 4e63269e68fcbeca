#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>

namespace velaro::relay {

// A token bucket per client address: up to `per_minute` actions at once,
// refilled evenly over a minute. Zero means no limit.
class RateLimiter {
 public:
  using Now = std::function<std::chrono::steady_clock::time_point()>;

  explicit RateLimiter(std::int64_t per_minute, Now now = [] { return std::chrono::steady_clock::now(); });

  // Nothing when the action may go ahead (and counts it); otherwise the whole
  // seconds, at least 1, until the address may act again.
  std::optional<std::int64_t> take(const std::string& address);

  // Forgets every address, as after a quiet minute.
  void clear();

 private:
  struct Bucket {
    double tokens = 0;
    std::chrono::steady_clock::time_point at;
  };

  double refilled(const Bucket& bucket, std::chrono::steady_clock::time_point now) const;
  void forget_full_buckets(std::chrono::steady_clock::time_point now);

  std::int64_t per_minute_;
  Now now_;
  std::mutex mutex_;
  std::map<std::string, Bucket> buckets_;
};

}  // namespace velaro::relay
