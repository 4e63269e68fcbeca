#include "state/conversations/early_marks.h"

#include <QSet>

namespace velaro::app {

void storeEarlyRecall(models::OrderedMap<QString, std::int64_t>& recalledEarly, const QString& id,
                      std::int64_t nowSeconds) {
  keepEarlyRecall(recalledEarly, id, nowSeconds + earlyKeepSeconds, nowSeconds);
}

void boundUnknownReactions(models::Thread& thread) {
  if (thread.reactions.size() <= maxEarlyEntries) return;
  QSet<QString> present;
  for (const models::Message& message : thread.messages()) present.insert(message.id());
  QList<QString> unknown;
  for (const auto& [id, byReaction] : thread.reactions) {
    if (!present.contains(id)) unknown.append(id);
  }
  for (qsizetype i = 0; i < unknown.size() - maxEarlyEntries; ++i) thread.reactions.remove(unknown[i]);
}

}  // namespace velaro::app
