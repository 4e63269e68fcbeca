#include "bindings/storage.h"
#include "models/groups_json.h"
#include "models/wipe_key.h"
#include "runtime/detached.h"
#include "runtime/log.h"
#include "services/messaging/group/group_messenger.h"
#include "state/app_state.h"
#include "state/conversations/failure_scopes.h"
#include "state/groups/group_state.h"

// The local life of a group on this device: a new group's thread, its saved
// engine state, clearing its history and dropping it with its stored rows.
namespace velaro::app {

void GroupState::addGroup(AccountPtr account, GroupPtr group) {
  group->hk = SecretBytes::copyOf(randomKey());
  // Its first log line saves the state first, so the key is stored before it is used.
  state_.unsavedThreads_.add(group);
  account->groups.prepend(std::move(group));
  notifyListeners();
}

QCoro::Task<void> GroupState::saveGroup(AccountPtr account, GroupPtr group, QByteArray mls, std::int64_t seq,
                                        messaging::GroupRowChange change) {
  const models::GroupMeta meta{.seq = seq,
                               .status = change.status.value_or(group->status),
                               .prevAdmins = change.prevAdmins.value_or(group->prevAdmins)};
  models::Json row = models::groupMetaToJson(*group, meta);
  QCoro::Task<void> saving = state_.store().saveGroup(account->master().id, account->keys.uid, group->gid,
                                                    std::move(mls), std::move(row));
  QCoro::Task<void> watched = state_.watchedWrite(std::move(saving));
  co_await persisting(std::move(watched));
}

QCoro::Task<void> GroupState::clearGroupMessages(AccountPtr account, GroupPtr group) {
  const QList<models::Message> cleared = group->messages();
  // Opened PIN messages lock again; the list still names them here.
  state_.relock(*group);
  group->messages().clear();
  group->pins.clear();
  group->pinsEarly.clear();
  group->unread = 0;
  notifyListeners();
  for (const models::Message& message : cleared) {
    startDetached(state_.deleteCachedBlob(account, message.media()), QStringLiteral("delete cached blob"));
  }
  co_await state_.rewriteLog(account, group);
}

QCoro::Task<void> GroupState::removeGroupConversation(AccountPtr account, GroupPtr group) {
  if (!group->dropped && group->status == models::GroupStatus::active) {
    QCoro::Task<void> leaving = state_.groupMessenger().leave(account, group);
    co_await logTypeOnFailure(std::move(leaving), QStringLiteral("leave group ") + logSid(group->gid) +
                                                      QStringLiteral(" failed: "));
  }
  dropGroup(account, group);
  for (const models::Message& message : group->messages()) {
    startDetached(state_.deleteCachedBlob(account, message.media()), QStringLiteral("delete cached blob"));
  }
}

void GroupState::dropGroup(const AccountPtr& account, const GroupPtr& group) {
  group->dropped = true;
  account->groups.removeOne(group);
  state_.relock(*group);
  const QString identity = account->master().id;
  const QString uid = account->keys.uid;
  // After the engine's queued work on the group, which may still save its row.
  std::function<QCoro::Task<void>()> drop = [this, group, identity, uid]() -> QCoro::Task<void> {
    models::wipeKey(&group->mls);
    QCoro::Task<void> deleting = state_.store().deleteGroup(identity, uid, group->gid);
    co_await logTypeOnFailure(std::move(deleting), QStringLiteral("delete group failed: "));
  };
  startDetached(state_.groupMessenger().remove(account, group, std::move(drop)),
                QStringLiteral("remove group"));
  state_.dropConversation(*account, *group);
  notifyListeners();
}

}  // namespace velaro::app
