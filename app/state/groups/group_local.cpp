#include "bindings/storage.h"
#include "models/groups_json.h"
#include "models/wipe_key.h"
#include "runtime/detached.h"
#include "runtime/log.h"
#include "services/messaging/group/group_messenger.h"
#include "state/app_state.h"
#include "state/conversations/failure_scopes.h"

// The local life of a group on this device: a new group's thread, its saved
// engine state, clearing its history and dropping it with its stored rows.
namespace velaro::app {

void AppState::addGroup(AccountPtr account, GroupPtr group) {
  group->hk = SecretBytes::copyOf(randomKey());
  // Its first log line saves the state first, so the key is stored before it is used.
  _unsavedThreads.add(group);
  account->groups.prepend(std::move(group));
  notifyListeners();
}

QCoro::Task<void> AppState::saveGroup(AccountPtr account, GroupPtr group, QByteArray mls, std::int64_t seq,
                                      messaging::GroupRowChange change) {
  const models::GroupMeta meta{.seq = seq,
                               .status = change.status.value_or(group->status),
                               .prevAdmins = change.prevAdmins.value_or(group->prevAdmins)};
  models::Json row = models::groupMetaToJson(*group, meta);
  QCoro::Task<void> saving =
      store.saveGroup(account->master().id, account->keys.uid, group->gid, std::move(mls), std::move(row));
  QCoro::Task<void> watched = _watchedWrite(std::move(saving));
  co_await persisting(std::move(watched));
}

QCoro::Task<void> AppState::clearGroupMessages(AccountPtr account, GroupPtr group) {
  const QList<models::Message> cleared = group->messages;
  // Opened PIN messages lock again; the list still names them here.
  relock(*group);
  group->messages.clear();
  group->pins.clear();
  group->pinsEarly.clear();
  group->unread = 0;
  notifyListeners();
  for (const models::Message& message : cleared) {
    startDetached(_deleteCachedBlob(account, message.media()), QStringLiteral("delete cached blob"));
  }
  co_await _rewrite(account, group);
}

QCoro::Task<void> AppState::removeGroupConversation(AccountPtr account, GroupPtr group) {
  if (!group->dropped && group->status == models::GroupStatus::active) {
    QCoro::Task<void> leaving = _groups().leave(account, group);
    co_await logTypeOnFailure(std::move(leaving),
                              QStringLiteral("leave group ") + logSid(group->gid) + QStringLiteral(" failed: "));
  }
  _dropGroup(account, group);
  for (const models::Message& message : group->messages) {
    startDetached(_deleteCachedBlob(account, message.media()), QStringLiteral("delete cached blob"));
  }
}

void AppState::_dropGroup(const AccountPtr& account, const GroupPtr& group) {
  group->dropped = true;
  account->groups.removeOne(group);
  relock(*group);
  const QString identity = account->master().id;
  const QString uid = account->keys.uid;
  // After the engine's queued work on the group, which may still save its row.
  std::function<QCoro::Task<void>()> drop = [this, group, identity, uid]() -> QCoro::Task<void> {
    models::wipeKey(&group->mls);
    QCoro::Task<void> deleting = store.deleteGroup(identity, uid, group->gid);
    co_await logTypeOnFailure(std::move(deleting), QStringLiteral("delete group failed: "));
  };
  startDetached(_groups().remove(account, group, std::move(drop)), QStringLiteral("remove group"));
  _dropConversation(*account, *group);
  notifyListeners();
}

}  // namespace velaro::app
