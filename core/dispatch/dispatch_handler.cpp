#include "dispatch/dispatch_handler.h"

namespace velaro::dispatch {

DispatchHandler& dispatch_handler() {
  // Never destroyed: its workers run until the process ends.
  static DispatchHandler* const handler = new DispatchHandler();
  return *handler;
}

}  // namespace velaro::dispatch
