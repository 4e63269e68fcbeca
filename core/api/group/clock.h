#pragma once

#include <cstdint>

// Key-package and leaf lifetimes need the current time, but the group
// functions carry none and the core otherwise reads no clock: the engine
// below takes the time as an argument, and this one seam reads the wall
// clock for the API functions, the way an MLS library reads it by itself.
namespace velaro::api {

// Unix seconds.
std::uint64_t lifetime_clock_now();

}  // namespace velaro::api
