/*
 * Holds the waiting threads by weak pointer, so an entry keeps neither the thread nor its account
 * alive.
 */
#include "state/conversations/log_repairs.h"

#include <algorithm>

namespace velaro::app {

void LogRepairs::mark(const std::shared_ptr<models::SubAccount>& account,
                      const std::shared_ptr<models::Thread>& thread) {
  if (!needs(*thread)) entries_.append({account, thread});
}

bool LogRepairs::needs(const models::Thread& thread) const {
  // An entry whose thread is gone locks to null, so a new thread at the same address is not taken
  // for it.
  return std::ranges::any_of(entries_, [&](const Entry& entry) { return entry.second.lock().get() == &thread; });
}

void LogRepairs::done(const models::Thread& thread) {
  entries_.removeIf([&](const Entry& entry) { return entry.second.lock().get() == &thread; });
}

QList<LogRepairs::Entry> LogRepairs::pending() {
  entries_.removeIf([](const Entry& entry) { return entry.first.expired() || entry.second.expired(); });
  // The caller gets its own copy and can call done() while going through it.
  return entries_;
}

}  // namespace velaro::app
