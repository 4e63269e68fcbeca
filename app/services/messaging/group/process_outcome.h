#pragma once

#include <QString>
#include <cstdint>
#include <optional>

// What processing one queue item does, decided from the item and the native
// outcome alone, so the table can be read (and tested) apart from the I/O.
namespace velaro::app::messaging {

enum class ProcessAction {
  handApp,         // a decrypted application message
  leaveProposal,   // a member asked to leave
  applyCommit,     // another member's commit, applied
  mergeOwn,        // our own pending commit came back
  endAbnormal,     // a commit we cannot take: the group ends as abnormal
  keep,            // stale, own or invalid non-commits: the state stays
};

struct QueueItemFacts {
  QString kind;  // "app", "proposal" or "commit"
  std::int64_t epoch = 0;
  bool gone = false;
};

// Items made before we joined and app items whose payload is gone are never
// processed.
bool skippedUnprocessed(const QueueItemFacts& item, std::int64_t joinEpoch);

// The outcome kind; without a native result none for an item of an older
// epoch and "invalid" otherwise.
std::optional<QString> outcomeOf(const std::optional<QString>& processedKind, std::int64_t itemEpoch,
                                 std::int64_t groupEpoch);

ProcessAction actionFor(const QString& itemKind, const std::optional<QString>& outcome);

}  // namespace velaro::app::messaging
