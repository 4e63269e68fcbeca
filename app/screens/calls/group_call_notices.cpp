/*
 * Answers whether a group has a running call from what the state's group call service already
 * knows, and asks that service in a detached task to check again. Without a service, both do
 * nothing.
 */
#include "screens/calls/group_call_notices.h"

#include "runtime/detached.h"

namespace velaro::app {
namespace {

// The group is held by value because the task can outlive its caller; state is only a reference
// and has to outlive the task.
QCoro::Task<void> checkGroupCallNotice(AppState& state, GroupPtr group) {
  if (!state.groupCalls()) co_return;
  auto checking = state.groupCalls()->checkOngoing(std::move(group));
  co_await checking;
}

}  // namespace

std::optional<OngoingGroupCall> GroupCallNotices::ongoing(const QString& gid) const {
  if (!state_.groupCalls()) return std::nullopt;
  const std::optional<calls::GroupCallNotice> notice = state_.groupCalls()->ongoing(gid);
  if (!notice) return std::nullopt;
  return OngoingGroupCall{.callId = notice->callId, .video = notice->video};
}

void GroupCallNotices::checkOngoing(AccountPtr, GroupPtr group) {
  if (!state_.groupCalls() || !group) return;
  startDetached(checkGroupCallNotice(state_, std::move(group)), QStringLiteral("group call check"));
}

}  // namespace velaro::app
