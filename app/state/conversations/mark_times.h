#pragma once

#include <cstdint>

#include "models/message.h"

// Limits on the times a friend's clock puts on recalls and edits.
namespace velaro::app {

// How far ahead of the local clock a friend's time is still believed.
inline constexpr std::int64_t aheadToleranceMs = 600'000;
// A recall counts when it was made less than this after the message; a bit
// more than the sender's own day, for clocks that differ.
inline constexpr std::int64_t recallWindowMs = 87'000'000;

// Whether a recall made at recallTsMs (the friend's clock; the local clock
// when that lies too far ahead) falls inside the recall window.
inline bool inRecallWindow(const models::Message& message, std::int64_t recallTsMs, std::int64_t nowMs) {
  const std::int64_t at = recallTsMs > nowMs + aheadToleranceMs ? nowMs : recallTsMs;
  return at - models::unixMilliseconds(message.at()) < recallWindowMs;
}

// An edit dated too far ahead is ignored.
inline bool tooFarAhead(std::int64_t markTsMs, std::int64_t nowMs) { return markTsMs > nowMs + aheadToleranceMs; }

}  // namespace velaro::app
