/*
 * Writes the message to stderr, then aborts without unwinding the stack.
 */
#include "dispatch/fatal.h"

#include <cstdio>
#include <cstdlib>

namespace velaro::dispatch {

void fatal(const char* message) noexcept {
  std::fprintf(stderr, "velaro_core: %s\n", message);
  std::fflush(stderr);
  std::abort();
}

}  // namespace velaro::dispatch
