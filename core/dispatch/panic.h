#pragma once

#include <exception>
#include <string>

// Panics: failures of a call that are not error results (a refused argument,
// a broken expectation). The traps of the dispatcher turn each into a result
// with action code 3 and the text made here.
namespace velaro::dispatch {

// The panic's own text (a placeholder when it carries none), followed, once
// trace recording is on, by the call stack at the trap that caught it.
std::string panic_text(std::exception_ptr panic);

// The start-up diagnostics: trace recording goes on unless VELARO_BACKTRACE
// says otherwise ("0" keeps it off). Only this flag changes; the environment
// is read, never written.
void enable_panic_traces();

}  // namespace velaro::dispatch
