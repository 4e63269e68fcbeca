#pragma once

#include <QtGlobal>

// What the relay and the client agree on: time-outs, the socket's timing and
// back-off, and the relay's own limits that the client stays within.
namespace velaro::app::relay_limits {

// HTTP
inline constexpr qint64 kRequestTimeoutMs = 15'000;  // the whole request, answer read included
inline constexpr qint64 kConnectTimeoutMs = 15'000;

// Socket timing
inline constexpr qint64 kPingIntervalMs = 30'000;
inline constexpr qint64 kLivenessMs = kPingIntervalMs * 5 / 2;  // 75 s without a frame: dead
inline constexpr qint64 kWakeProbeMs = kPingIntervalMs / 6;     // 5 s for an answer to a wake ping
inline constexpr qint64 kBackoffStartMs = 1'000;
inline constexpr qint64 kBackoffMaxMs = 30'000;
inline constexpr qint64 kRateLimitBackoffMs = 60'000;

// Resubscribing a refused SID: 5 s doubling up to 300 s.
inline constexpr qint64 kSubRetryStartMs = 5'000;
inline constexpr qint64 kSubRetryMaxMs = 300'000;
inline constexpr int kSubRetryMaxDoublings = 10;

// Jitter factors are drawn from [0.5, 1.5).
inline constexpr double kJitterLow = 0.5;
inline constexpr double kJitterSpan = 1.0;

// The relay's limits
inline constexpr int kAckIdsPerFrame = 1'000;
inline constexpr int kAuthEntriesPerFrame = 100;

// Close codes
inline constexpr int kCloseRateLimited = 4429;
inline constexpr int kCloseLoginTimeout = 4408;

}  // namespace velaro::app::relay_limits
