/*
 * Starts the push service detached, whether or not accounts were added.
 */
#include "mobile/home_push.h"

#include "runtime/detached.h"

namespace velaro::app {

void ServiceHomePush::start(bool) { startDetached(push_.start(), QStringLiteral("push start")); }

}  // namespace velaro::app
