/*
 * Time rules for burning, free of state: the caller passes now, so one sweep judges all its
 * messages by the same moment.
 */
#include "state/conversations/burn_rules.h"

#include <algorithm>
#include <chrono>

namespace velaro::app {

// Both limits are inclusive: a message burns at the exact moment its time is up. A received
// message without a burn time is kept.
BurnStep burnStepAt(const models::Message& message, models::Time now) {
  if (message.out()) {
    return now - message.at() >= std::chrono::seconds(sentBurnLifeSeconds) ? BurnStep::burnExpired
                                                                              : BurnStep::keep;
  }
  const std::optional<models::Time> burnAt = message.burnAt();
  if (!burnAt) return BurnStep::keep;
  return *burnAt <= now ? BurnStep::burnViewed : BurnStep::arm;
}

std::optional<qint64> burnDelayMs(const models::Message& message, models::Time now) {
  const std::optional<models::Time> burnAt = message.burnAt();
  if (!burnAt) return std::nullopt;
  // Rounded up so that a timer does not fire early: 1.2 ms left gives 2. Overdue gives 0.
  const auto left = std::chrono::ceil<std::chrono::milliseconds>(*burnAt - now).count();
  return std::max<qint64>(0, left);
}

QList<QString> pendingBurnReceipts(const models::Thread& thread) {
  QList<QString> ids;
  for (const models::Message& message : thread.keyMessages()) {
    // Stops at the batch limit; the remaining messages keep their flag for a later call.
    if (ids.size() == maxBurnReceiptIds) break;
    if (message.receiptPending()) ids.append(message.id());
  }
  return ids;
}

}  // namespace velaro::app
