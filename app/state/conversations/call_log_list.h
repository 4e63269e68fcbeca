#pragma once

#include <QList>
#include <QSet>
#include <QString>
#include <QtGlobal>
#include <optional>

#include "models/call_log.h"

// A sub-account's call history, newest first.
namespace velaro::app {

inline constexpr qsizetype maxCallLogs = 300;

// Puts the entry first unless one with its id is there; the oldest beyond
// the limit go. Whether it was added.
bool addCallLogEntry(QList<models::CallLog>& logs, const models::CallLog& entry);
// Removes the entries with the ids, or all without a set. Whether any went.
bool deleteCallLogEntries(QList<models::CallLog>& logs, const std::optional<QSet<QString>>& ids);

}  // namespace velaro::app
