#pragma once

#include "screens/group/ongoing_group_calls.h"

namespace velaro::app {

// The running group calls as the state's group call service heard of them;
// none without a service.
class GroupCallNotices final : public OngoingGroupCalls {
 public:
  explicit GroupCallNotices(AppState& state) : state_(state) {}
  std::optional<OngoingGroupCall> ongoing(const QString& gid) const override;
  // Runs on in the background; its failures are the service's to log.
  void checkOngoing(AccountPtr account, GroupPtr group) override;

 private:
  AppState& state_;
};

}  // namespace velaro::app
