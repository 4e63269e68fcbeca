/*
 * Turns a queue item's facts and the native result into a decision without touching any state;
 * outcomeOf supplies the outcome kind that actionFor maps to a step.
 */
#include "services/messaging/group/process_outcome.h"

namespace velaro::app::messaging {

bool skippedUnprocessed(const QueueItemFacts& item, std::int64_t joinEpoch) {
  return item.epoch < joinEpoch || (item.kind == QStringLiteral("app") && item.gone);
}

std::optional<QString> outcomeOf(const std::optional<QString>& processedKind, std::int64_t itemEpoch,
                                 std::int64_t groupEpoch) {
  if (processedKind) return processedKind;
  // Without a result, an item of epoch 4 in a group at epoch 5 yields none and is kept; one of
  // epoch 5 or later becomes invalid, which ends the group if the item is a commit.
  if (itemEpoch < groupEpoch) return std::nullopt;
  return QStringLiteral("invalid");
}

ProcessAction actionFor(const QString& itemKind, const std::optional<QString>& outcome) {
  if (!outcome) return ProcessAction::keep;
  const bool commit = itemKind == QStringLiteral("commit");
  if (*outcome == QStringLiteral("app")) return ProcessAction::handApp;
  if (*outcome == QStringLiteral("proposal")) return ProcessAction::leaveProposal;
  if (*outcome == QStringLiteral("commit")) return ProcessAction::applyCommit;
  if (*outcome == QStringLiteral("own") && commit) return ProcessAction::mergeOwn;
  if (*outcome == QStringLiteral("invalid") && commit) return ProcessAction::endAbnormal;
  return ProcessAction::keep;
}

}  // namespace velaro::app::messaging
