/*
 * Holds a test's group rows, notes and events in hashes keyed by gid, while messages, names,
 * reactions and pins go into the group object itself. Message, reaction, recall, pin and nudge
 * receives share one armed failure through receiveFails, so it hits whichever of them comes at its
 * turn. The last four end in recordGroup, which stores what a test later reads from groupEvents.
 */
#include "memory_group_state.h"

#include "disk_full.h"
#include "l10n/localisation.h"
#include "runtime/errors.h"

namespace velaro::app::testing {

QCoro::Task<void> MemoryGroupState::requireNetwork() {
  // Thrown inside a coroutine, so the exception reaches the caller when it awaits the task, not at
  // the call.
  if (!online) throw NoNetworkException(t(QStringLiteral("请先连接网络")));
  co_return;
}

bool MemoryGroupState::receiveFails() {
  if (!failNextGroupReceive) return false;
  // With the flag set and a count of 2, two receives pass (2 to 1 to 0), the third fails and
  // clears the flag. The count stands still while the flag is unset.
  if (groupReceivesBeforeFailure > 0) {
    --groupReceivesBeforeFailure;
    return false;
  }
  failNextGroupReceive = false;
  return true;
}

QCoro::Task<void> MemoryGroupState::saveGroup(AccountPtr, GroupPtr group, QByteArray mls, std::int64_t seq,
                                              messaging::GroupRowChange change) {
  // Checked before the row is touched: a failed save keeps the previous row and is not counted in
  // groupSaves.
  if (std::exchange(failNextGroupSave, false)) throw PersistException(diskFull());
  ++groupSaves;
  rows.insert(group->gid, {.mls = std::move(mls),
                           .seq = seq,
                           .status = change.status.value_or(group->status),
                           .prevAdmins = change.prevAdmins.value_or(group->prevAdmins)});
  co_return;
}

void MemoryGroupState::addGroup(AccountPtr account, GroupPtr group) {
  account->groups.prepend(std::move(group));
  notifyListeners();
}

QCoro::Task<void> MemoryGroupState::addGroupNote(AccountPtr, GroupPtr group, QString text, QString id,
                                                 QList<QString>) {
  auto& ids = groupNoteIds_[group->gid];
  // Notes with an empty id are exempt from the duplicate check, so each is kept.
  if (!id.isEmpty() && ids.contains(id)) co_return;
  ids.append(id);
  groupNotes[group->gid].append(text);
  notifyListeners();
}

void MemoryGroupState::learnMemberName(GroupPtr group, QString sid, QString name) {
  name = name.trimmed();
  const QString* known = group->names.find(sid);
  if (name.isEmpty() || (known && *known == name)) return;
  group->names.insertOrAssign(sid, name);
  notifyListeners();
}

QString MemoryGroupState::memberName(AccountPtr account, GroupPtr group, QString sid) const {
  // A name learned in the group wins over the friend's display name.
  if (const QString* name = group->names.find(sid)) return *name;
  for (const auto& contact : account->friends) {
    if (contact->sid == sid) return contact->displayName(t(QStringLiteral("未知用户")));
  }
  return t(QStringLiteral("未知用户"));
}

QCoro::Task<void> MemoryGroupState::receiveGroupMessage(AccountPtr, GroupPtr group, models::Message message) {
  if (receiveFails()) throw PersistException(diskFull());
  QSet<QString>& ids = groupMessageIds_[group->gid];
  // A known id alone is no proof of a duplicate: if the message has since left the group's list,
  // the loop finds nothing and it is appended again.
  if (ids.contains(message.id())) {
    for (const auto& held : group->messages()) {
      if (held.id() != message.id()) continue;
      ++duplicateGroupMessages;
      co_return;
    }
  }
  ids.insert(message.id());
  group->messages().append(std::move(message));
  notifyListeners();
}

QCoro::Task<void> MemoryGroupState::recordGroup(GroupPtr group, GroupEvent event) {
  if (receiveFails()) throw PersistException(diskFull());
  groupEvents[group->gid].append(std::move(event));
  notifyListeners();
  co_return;
}

QCoro::Task<void> MemoryGroupState::receiveGroupReaction(GroupPtr group, QString targetId, QString value,
                                                     QString sender, models::ReactionMark mark) {
  // Applied before recordGroup can throw, so a receive made to fail has already changed the group
  // and lacks just its event.
  group->applyReaction(targetId, value, sender, mark);
  GroupEvent event{"reaction", sender, targetId};
  co_await recordGroup(group, std::move(event));
}

QCoro::Task<void> MemoryGroupState::receiveGroupRecall(AccountPtr, GroupPtr group, QString sender, QString targetId,
                                                       std::int64_t) {
  GroupEvent event{"recall", sender, targetId};
  co_await recordGroup(group, std::move(event));
}

QCoro::Task<void> MemoryGroupState::receiveGroupPin(GroupPtr group, QString targetId, models::PinMark mark) {
  const QString sender = mark.by;
  group->applyPin(targetId, mark);
  GroupEvent event{"pin", sender, targetId};
  co_await recordGroup(group, std::move(event));
}

QCoro::Task<void> MemoryGroupState::receiveGroupNudge(AccountPtr, GroupPtr group, QString sender, QString nudged,
                                                      QString) {
  GroupEvent event{"nudge", sender, nudged};
  co_await recordGroup(group, std::move(event));
}

void MemoryGroupState::alertProposal(GroupPtr, const models::GroupProposal& proposal) {
  alertedProposals.append(proposal.id);
}

}  // namespace velaro::app::testing
