/*
 * Adds the fixed offset and the current skew to the system clock, cut to whole seconds.
 */
#include "services/relay_clock.h"

#include <chrono>

namespace velaro::relay {

std::int64_t RelayClock::now() const {
  const auto since_epoch = std::chrono::system_clock::now().time_since_epoch();
  return std::chrono::duration_cast<std::chrono::seconds>(since_epoch).count() + offset_ + skew_.load();
}

}  // namespace velaro::relay
