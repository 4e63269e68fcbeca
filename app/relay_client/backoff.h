#pragma once

#include <QtGlobal>
#include <functional>

// How long to wait before trying the relay again.
namespace velaro::app {

// A uniform draw from [0, 1); the default is the system's secure source.
using RandomUnit = std::function<double()>;
RandomUnit secureRandomUnit();

// The reconnect wait: the backoff (raised to 60 s while rate limited) times a
// factor in [0.5, 1.5).
qint64 reconnectDelayMs(qint64 backoffMs, bool rateLimited, double randomUnit);
// The backoff after a scheduled retry: doubled, at most 30 s.
qint64 nextBackoffMs(qint64 backoffMs);

// The wait before resubscribing a refused SID after this many earlier
// attempts: 5 s doubling to at most 300 s, times a factor in [0.5, 1.5).
qint64 resubscribeDelayMs(int attempts, double randomUnit);

}  // namespace velaro::app
