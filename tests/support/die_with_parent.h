#pragma once

#include <sys/prctl.h>
#include <signal.h>
#include <unistd.h>

namespace velaro::testing {

// Runs in a freshly forked child before exec: a test that is killed (a CTest
// timeout) takes its relay, bus and keyring along instead of leaving them
// holding CTest's output pipe open, which stalls the whole run.
inline void dieWithParent(pid_t parent) {
  ::prctl(PR_SET_PDEATHSIG, SIGKILL);
  if (::getppid() != parent) ::_exit(127);
}

}  // namespace velaro::testing
