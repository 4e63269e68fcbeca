/*
 * Limits calls per address with token buckets that refill continuously. A call to take pays one
 * token and returns nothing, or returns the seconds to wait when less than one token is left.
 */
#include "limits/rate_limiter.h"

#include <algorithm>
#include <cmath>

namespace velaro::relay {
namespace {

constexpr double kWindowSeconds = 60.0;
// Above this many remembered addresses, the full buckets are dropped: they
// hold nothing a fresh bucket would not.
constexpr std::size_t kPruneAbove = 4096;

}  // namespace

RateLimiter::RateLimiter(std::int64_t per_minute, Now now) : per_minute_(per_minute), now_(std::move(now)) {}

double RateLimiter::refilled(const Bucket& bucket, std::chrono::steady_clock::time_point now) const {
  const double elapsed = std::chrono::duration<double>(now - bucket.at).count();
  const double capacity = static_cast<double>(per_minute_);
  // At 30 per minute, 10 seconds add 5 tokens; the cap keeps idle time from building up a larger
  // burst.
  return std::min(capacity, bucket.tokens + elapsed * capacity / kWindowSeconds);
}

void RateLimiter::forget_full_buckets(std::chrono::steady_clock::time_point now) {
  std::erase_if(buckets_, [&](const auto& entry) {
    return refilled(entry.second, now) >= static_cast<double>(per_minute_);
  });
}

std::optional<std::int64_t> RateLimiter::take(const std::string& address) {
  // A limit of zero or less turns limiting off.
  if (per_minute_ <= 0) return std::nullopt;
  const auto now = now_();
  std::lock_guard lock(mutex_);
  if (buckets_.size() > kPruneAbove) forget_full_buckets(now);
  // A new address starts with a full bucket.
  auto [entry, fresh] = buckets_.try_emplace(address, Bucket{static_cast<double>(per_minute_), now});
  Bucket& bucket = entry->second;
  bucket.tokens = fresh ? bucket.tokens : refilled(bucket, now);
  bucket.at = now;
  if (bucket.tokens >= 1.0) {
    bucket.tokens -= 1.0;
    return std::nullopt;
  }
  // At 30 per minute with 0.25 tokens left, 0.75 * 60 / 30 = 1.5 seconds, rounded up to 2 so that
  // the token is there by then.
  const double wait = (1.0 - bucket.tokens) * kWindowSeconds / static_cast<double>(per_minute_);
  return std::max<std::int64_t>(1, static_cast<std::int64_t>(std::ceil(wait)));
}

void RateLimiter::clear() {
  std::lock_guard lock(mutex_);
  buckets_.clear();
}

}  // namespace velaro::relay
