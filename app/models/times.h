#pragma once

#include <chrono>
#include <cstdint>

// Times of the data model. The model never reads a clock: every rule that
// depends on the present takes it as an argument.
namespace velaro::app::models {

// A date-time, in microseconds since the Unix epoch (UTC).
using Time = std::chrono::sys_time<std::chrono::microseconds>;
// A length of time, such as the lifetime of a link authorisation.
using Duration = std::chrono::microseconds;

// Whole Unix seconds, rounded towards negative infinity: a microsecond before
// the epoch is second -1.
inline std::int64_t unixSeconds(Time time) {
  return std::chrono::floor<std::chrono::seconds>(time).time_since_epoch().count();
}

// Whole milliseconds since the epoch, rounded towards negative infinity.
inline std::int64_t unixMilliseconds(Time time) {
  return std::chrono::floor<std::chrono::milliseconds>(time).time_since_epoch().count();
}

inline Time timeFromMilliseconds(std::int64_t milliseconds) {
  return Time(std::chrono::milliseconds(milliseconds));
}

inline Time timeFromSeconds(std::int64_t seconds) { return Time(std::chrono::seconds(seconds)); }

}  // namespace velaro::app::models
