#pragma once

#include <QHash>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>

#include "models/groups.h"
#include "runtime/clock.h"

// The per-group proposal scheduler: what is due in a group at a given time
// (approvals, executions, leave commits and resends), and the one recheck
// timer per group that runs it again five minutes later.
namespace velaro::app::messaging {

inline constexpr std::int64_t recheckDelaySeconds = 300;

// What the scheduler found due besides automatic approvals; the caller
// carries it out.
struct DuePlan {
  QStringList submit;  // passed proposals to execute now
  bool commitLeave = false;
  bool resendLeave = false;
  bool recheck = false;  // something waits out its five minutes
};

struct DueInput {
  const models::Group& group;
  QString ownSid;
  std::int64_t now = 0;
  std::optional<std::int64_t> pendingLeave;  // when another member's leave arrived
};

// The decisions of one run. passedAt (proposal id to when this device first
// saw it pass) gains an entry for every passed proposal that had none.
DuePlan planDue(const DueInput& input, QHash<QString, std::int64_t>& passedAt);

// One armed recheck timer per group at most; arming an armed group does
// nothing. A timer forgets itself before it calls back.
class RecheckTimers {
 public:
  explicit RecheckTimers(Clock& clock) : clock_(clock) {}
  RecheckTimers(const RecheckTimers&) = delete;
  RecheckTimers& operator=(const RecheckTimers&) = delete;

  void arm(const QString& gid, std::function<void()> fire);
  void cancel(const QString& gid) { timers_.erase(gid); }
  void cancelAll() { timers_.clear(); }
  bool armed(const QString& gid) const { return timers_.contains(gid); }

 private:
  Clock& clock_;
  std::map<QString, Timer> timers_;
};

}  // namespace velaro::app::messaging
