#pragma once

#include <QString>
#include <QtGlobal>
#include <cstdint>
#include <utility>

#include "models/marks.h"
#include "models/ordered_map.h"
#include "models/thread.h"

// Marks that arrive before the message they are about. A friend chooses the
// ids, so every store of them is held to a size: past it the entry stored
// first makes room for the new one.
namespace velaro::app {

// How long an early pin or edit is kept after its mark time, and how long an
// early recall counts after it arrived.
inline constexpr std::int64_t earlyKeepSeconds = 604'800;
// Early pins, early edits, early recalls (per friend) and reactions to
// messages not in the thread (per thread).
inline constexpr qsizetype maxEarlyEntries = 1'000;

// Drops the marks older than the cut-off, then stores the mark under the id
// unless the one stored there is not older. Whether it stored.
template <class Mark>
bool storeEarlyMark(models::OrderedMap<QString, Mark>& early, const QString& id, const Mark& mark,
                    std::int64_t nowMs) {
  const std::int64_t cutOffMs = nowMs - earlyKeepSeconds * 1000;
  QList<QString> expired;
  for (const auto& [key, stored] : early) {
    if (stored.ts < cutOffMs) expired.append(key);
  }
  for (const QString& key : expired) early.remove(key);
  if (const Mark* stored = early.find(id); stored && !mark.isAfter(*stored)) return false;
  early.insertOrAssign(id, mark);
  while (early.size() > maxEarlyEntries) early.removeFirst();
  return true;
}

inline std::int64_t keptUntil(std::int64_t until) { return until; }
inline std::int64_t keptUntil(const std::pair<QString, std::int64_t>& senderUntil) { return senderUntil.second; }

// Drops the recalls whose second has passed, then stores the entry (which
// holds the second it is kept until), dropping those stored first past the limit.
template <class Entry>
void keepEarlyRecall(models::OrderedMap<QString, Entry>& recalledEarly, const QString& id, Entry entry,
                     std::int64_t nowSeconds) {
  QList<QString> expired;
  for (const auto& [key, stored] : recalledEarly) {
    if (keptUntil(stored) <= nowSeconds) expired.append(key);
  }
  for (const QString& key : expired) recalledEarly.remove(key);
  recalledEarly.insertOrAssign(id, std::move(entry));
  while (recalledEarly.size() > maxEarlyEntries) recalledEarly.removeFirst();
}

// Drops the recalls whose second has passed and keeps the id for a week.
void storeEarlyRecall(models::OrderedMap<QString, std::int64_t>& recalledEarly, const QString& id,
                      std::int64_t nowSeconds);

// Keeps the reactions to messages that are not in the thread within the
// limit, dropping those stored first.
void boundUnknownReactions(models::Thread& thread);

}  // namespace velaro::app
