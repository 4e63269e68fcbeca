/*
 * Works out retry waits by plain arithmetic and keeps no state: the caller holds the backoff and
 * the attempt count and passes the random draw in.
 */
#include "relay_client/backoff.h"

#include <QRandomGenerator>
#include <algorithm>

#include "relay_client/relay_limits.h"

namespace velaro::app {
namespace {

qint64 jittered(qint64 baseMs, double randomUnit) {
  return static_cast<qint64>(static_cast<double>(baseMs) *
                             (relay_limits::kJitterLow + relay_limits::kJitterSpan * randomUnit));
}

}  // namespace

RandomUnit secureRandomUnit() {
  return [] { return QRandomGenerator::system()->generateDouble(); };
}

qint64 reconnectDelayMs(qint64 backoffMs, bool rateLimited, double randomUnit) {
  // The jitter is applied after the raise, so a draw of 0 still halves a rate limited wait of 60 s
  // to 30 s.
  const qint64 base = rateLimited ? std::max(backoffMs, relay_limits::kRateLimitBackoffMs) : backoffMs;
  return jittered(base, randomUnit);
}

qint64 nextBackoffMs(qint64 backoffMs) { return std::min(backoffMs * 2, relay_limits::kBackoffMaxMs); }

qint64 resubscribeDelayMs(int attempts, double randomUnit) {
  // Bounds the shift below, which a large count would overflow; 2 attempts turn 5 s into 20 s.
  const int doublings = std::min(attempts, relay_limits::kSubRetryMaxDoublings);
  const qint64 base = std::min(relay_limits::kSubRetryStartMs << doublings, relay_limits::kSubRetryMaxMs);
  return jittered(base, randomUnit);
}

}  // namespace velaro::app
