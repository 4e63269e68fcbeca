/*
 * Answers the microphone permission question with false, without asking anyone.
 */
#include "services/calls/call_services.h"

namespace velaro::app::calls {

QCoro::Task<bool> noMicPermission() { co_return false; }

}  // namespace velaro::app::calls
