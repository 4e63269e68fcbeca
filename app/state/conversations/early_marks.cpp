/*
 * Gives early recalls their expiry and trims the reactions held for messages the thread does not
 * have.
 */
#include "state/conversations/early_marks.h"

#include <QSet>

namespace velaro::app {

void storeEarlyRecall(models::OrderedMap<QString, std::int64_t>& recalledEarly, const QString& id,
                      std::int64_t nowSeconds) {
  keepEarlyRecall(recalledEarly, id, nowSeconds + earlyKeepSeconds, nowSeconds);
}

void boundUnknownReactions(models::Thread& thread) {
  // This total includes reactions to known messages, so within the limit the unknown ones fit too
  // and no lookup is needed.
  if (thread.reactions.size() <= maxEarlyEntries) return;
  QList<QString> unknown;
  for (const auto& [id, byReaction] : thread.reactions) {
    if (!thread.find(id)) unknown.append(id);
  }
  // With 1,003 unknown ids the first three go; with fewer than 1,000 the signed difference is
  // negative and the loop does not run.
  for (qsizetype i = 0; i < unknown.size() - maxEarlyEntries; ++i) thread.reactions.remove(unknown[i]);
}

}  // namespace velaro::app
