#pragma once

#include <atomic>
#include <cstdint>

namespace velaro::relay {

// The relay's time in whole Unix seconds: the system clock plus an offset that
// the settings give and that fault injection may shift further.
class RelayClock {
 public:
  explicit RelayClock(std::int64_t offset) : offset_(offset) {}

  std::int64_t now() const;
  void set_skew(std::int64_t seconds) { skew_.store(seconds); }
  std::int64_t skew() const { return skew_.load(); }

 private:
  std::int64_t offset_;
  std::atomic<std::int64_t> skew_{0};
};

}  // namespace velaro::relay
