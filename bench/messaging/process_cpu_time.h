#pragma once

#include <ctime>

// CPU seconds of this whole process so far (every thread: the UI loop, Qt's
// network thread and the core's pool). On a machine shared with other builds
// CPU time varies much less than wall time.
inline double processCpuSeconds() {
  timespec now{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}
