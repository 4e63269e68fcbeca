/*
 * Works out what is due in a group and holds the timers for looking again. planDue only reports,
 * apart from recording first sightings in passedAt; carrying out the plan and arming a timer are
 * left to the caller.
 */
#include "services/messaging/group/proposal_scheduler.h"

namespace velaro::app::messaging {

DuePlan planDue(const DueInput& input, QHash<QString, std::int64_t>& passedAt) {
  DuePlan plan;
  const models::Group& group = input.group;
  if (group.dropped) return plan;
  const std::int64_t now = input.now;
  if (group.isAdmin(input.ownSid)) {
    for (const auto& [id, proposal] : group.openProposals(now)) {
      if (!proposal.passed(group)) continue;
      if (!passedAt.contains(id)) passedAt.insert(id, now);
      // First seen passed at 1,000, a proposal waits through 1,299 and is submitted from 1,300, so
      // the run that first sees it only asks for a recheck.
      const std::int64_t since = passedAt.value(id);
      if (now - since < recheckDelaySeconds) {
        plan.recheck = true;
      } else {
        plan.submit.append(id);
      }
    }
  }
  if (input.pendingLeave) {
    if (now - *input.pendingLeave < recheckDelaySeconds) {
      plan.recheck = true;
    } else {
      plan.commitLeave = true;
    }
  }
  if (group.leaveSentAt != 0) {
    if (now - group.leaveSentAt < recheckDelaySeconds) {
      plan.recheck = true;
    } else {
      plan.resendLeave = true;
    }
  }
  return plan;
}

void RecheckTimers::arm(const QString& gid, std::function<void()> fire) {
  if (armed(gid)) return;
  timers_.emplace(gid, clock_.startTimer(recheckDelaySeconds * 1000, [this, gid, fire = std::move(fire)] {
    const std::function<void()> callback = fire;
    const QString due = gid;
    // Erasing destroys this lambda, hence the copies; it comes before the callback so that the
    // callback can arm the same gid again.
    timers_.erase(due);
    callback();
  }));
}

}  // namespace velaro::app::messaging
