/*
 * Edits a newest-first call history in place and returns whether the list changed.
 */
#include "state/conversations/call_log_list.h"

#include <algorithm>

namespace velaro::app {

bool addCallLogEntry(QList<models::CallLog>& logs, const models::CallLog& entry) {
  if (std::ranges::any_of(logs, [&](const models::CallLog& log) { return log.id == entry.id; })) return false;
  logs.prepend(entry);
  // Cutting the tail drops the oldest entry, since new ones go in at the front.
  if (logs.size() > maxCallLogs) logs.resize(maxCallLogs);
  return true;
}

bool deleteCallLogEntries(QList<models::CallLog>& logs, const std::optional<QSet<QString>>& ids) {
  const qsizetype before = logs.size();
  // A set that is present but empty removes nothing; only an absent one clears the history.
  if (ids) {
    logs.removeIf([&](const models::CallLog& log) { return ids->contains(log.id); });
  } else {
    logs.clear();
  }
  return logs.size() != before;
}

}  // namespace velaro::app
