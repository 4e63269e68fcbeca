#include "services/messaging/group/group_messenger.h"

// Group maintenance, leaving, dissolving and the end of a group.
namespace velaro::app::messaging {

void GroupMessenger::maintain(AccountPtr, std::int64_t) {}

// The group keeps its thread and row, so its history stays readable.
QCoro::Task<void> GroupMessenger::_end(AccountPtr account, GroupPtr group, models::GroupStatus status,
                                       EndOptions options) {
  if (group->status != models::GroupStatus::active) co_return;
  const QByteArray mls = options.newState.value_or(group->mls);
  const std::int64_t seq = options.seq.value_or(group->seq);
  co_await state_.saveGroup(account, group, mls, seq, {.status = status});
  group->mls = mls;
  group->seq = seq;
  group->status = status;
  group->deletePending = options.deleteReason;
  unsubscribe(account, group);
  _forget(*group);
  _changed(*group);
  state_.notifyListeners();
}

QCoro::Task<void> GroupMessenger::_underMin(AccountPtr, GroupPtr) { co_return; }

QCoro::Task<void> GroupMessenger::leave(AccountPtr, GroupPtr) { co_return; }

QCoro::Task<void> GroupMessenger::_commitLeave(AccountPtr, GroupPtr) { co_return; }

}  // namespace velaro::app::messaging
