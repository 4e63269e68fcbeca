/*
 * Builds the greeting string and forwards start-up to the dispatch layer.
 */
#include "api/simple/simple.h"

#include "dispatch/panic.h"

namespace velaro::api {

std::string greet(std::string name) { return "Hello, " + name + "!"; }

void init_app() { dispatch::enable_panic_traces(); }

}  // namespace velaro::api
