/*
 * Reads the system clock in whole seconds.
 */
#include "api/group/clock.h"

#include <chrono>

namespace velaro::api {

std::uint64_t lifetime_clock_now() {
  const auto since_epoch = std::chrono::system_clock::now().time_since_epoch();
  const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(since_epoch).count();
  // A clock set before 1970 gives 0, as the cast would turn -1 into 2^64 - 1.
  return seconds < 0 ? 0 : static_cast<std::uint64_t>(seconds);
}

}  // namespace velaro::api
