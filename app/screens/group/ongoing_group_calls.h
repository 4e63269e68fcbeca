#pragma once

#include <QString>
#include <optional>

#include "state/app_state.h"

namespace velaro::app {

// A group call the relay said is running, remembered per group.
struct OngoingGroupCall {
  QString callId;
  bool video = false;
};

// The remembered running calls of groups, for the join banner.
class OngoingGroupCalls {
 public:
  virtual ~OngoingGroupCalls() = default;
  virtual std::optional<OngoingGroupCall> ongoing(const QString& gid) const = 0;
  // Asks the relay whether the group's remembered call still runs and
  // forgets it when none does.
  virtual void checkOngoing(AccountPtr account, GroupPtr group) = 0;
};

}  // namespace velaro::app
