#pragma once

#include <QList>
#include <QString>
#include <QtGlobal>
#include <cstdint>
#include <optional>

#include "models/message.h"
#include "models/thread.h"

// When burn-after-reading messages end, and the receipts that tell the
// sender.
namespace velaro::app {

inline constexpr qint64 burnRetryMs = 30'000;
// A sent burning message ends on this device a day after it was sent.
inline constexpr std::int64_t sentBurnLifeSeconds = 86'400;
inline constexpr qsizetype maxBurnReceiptIds = 500;

// What a sweep does with one burning message.
enum class BurnStep {
  keep,         // not opened, or sent less than a day ago
  arm,          // opened, not yet due: wait for its time
  burnViewed,   // received, opened and due
  burnExpired,  // sent a day ago or more
};

BurnStep burnStepAt(const models::Message& message, models::Time now);

// How long from now until an opened message burns (0 when already due);
// none while it is not opened.
std::optional<qint64> burnDelayMs(const models::Message& message, models::Time now);

// The ids of the first burned stubs whose receipt is still owed, in thread
// order, at most one receipt's worth.
QList<QString> pendingBurnReceipts(const models::Thread& thread);

}  // namespace velaro::app
