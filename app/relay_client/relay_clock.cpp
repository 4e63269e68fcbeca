/*
 * Updates the relay clock's offset from the server's time: at an offset of 5 s, candidates 4 to 6
 * change nothing and 7 replaces it.
 */
#include "relay_client/relay_clock.h"

#include "runtime/log.h"

namespace velaro::app {

void RelayClock::observe(qint64 serverSeconds) {
  const qint64 candidate = serverSeconds - local_.nowSeconds();
  if (qAbs(candidate - offset_) <= 1) return;
  relayLog(QStringLiteral("clock offset %1s -> %2s").arg(offset_).arg(candidate));
  offset_ = candidate;
}

}  // namespace velaro::app
