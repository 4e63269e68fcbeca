#pragma once

#include <QList>
#include <QtGlobal>
#include <memory>
#include <utility>

#include "models/accounts.h"
#include "models/thread.h"

// Threads whose log lost a line: a message appended in memory whose log
// append failed. Such a log is written whole at the next chance, so that the
// message is not lost and later lines do not land before it.
namespace velaro::app {

// How long after a failed write of a log the next attempt waits.
inline constexpr qint64 logRepairRetryMs = 30'000;

class LogRepairs {
 public:
  using Entry = std::pair<std::weak_ptr<models::SubAccount>, std::weak_ptr<models::Thread>>;

  void mark(const std::shared_ptr<models::SubAccount>& account, const std::shared_ptr<models::Thread>& thread);
  bool needs(const models::Thread& thread) const;
  void done(const models::Thread& thread);
  // The threads still waiting, those gone since dropped.
  QList<Entry> pending();
  bool isEmpty() const { return entries_.isEmpty(); }

 private:
  QList<Entry> entries_;
};

}  // namespace velaro::app
