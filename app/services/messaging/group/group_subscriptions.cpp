/*
 * Opens, renews and drops group queues on an identity's relay socket. subscribed_ maps a gid to
 * the identity whose socket carries it: subscribe adds the entry, and unsubscribe and the timers
 * act only on groups recorded there. resume subscribes an account's groups before it awaits their
 * welcomes and additions, while armResubscribe renews a subscription after a delay. Going offline
 * clears the records alone; closing an identity also drops each group's timers and held state.
 */
#include "runtime/log.h"
#include "services/messaging/group/group_messenger.h"

// Which group queues an identity's socket carries.
namespace velaro::app::messaging {

void GroupMessenger::subscribe(const AccountPtr& account, const GroupPtr& group) {
  if (!receivingGroup(*group)) return;
  RelaySocket* socket = links_.groupLinkOf(account->master().id);
  if (!socket) return;
  socket->subscribeGroup(group->gid, group->token, group->seq);
  subscribed_.insert(group->gid, account->master().id);
}

void GroupMessenger::unsubscribe(const AccountPtr& account, const GroupPtr& group) {
  if (!subscribed_.remove(group->gid)) return;
  if (RelaySocket* socket = links_.groupLinkOf(account->master().id)) socket->unsubscribeGroup(group->gid);
}

void GroupMessenger::unsubscribe(const models::SubAccount& account) {
  RelaySocket* socket = links_.groupLinkOf(account.master().id);
  for (const GroupPtr& group : account.groups) {
    // remove comes first in the condition, so the record goes even when the identity has no socket
    // to tell.
    if (subscribed_.remove(group->gid) && socket) socket->unsubscribeGroup(group->gid);
  }
}

void GroupMessenger::_resubscribeLater(AccountPtr account, GroupPtr group) {
  armResubscribe(account, group, false);
}

void GroupMessenger::recoverGapLater(const AccountPtr& account, const GroupPtr& group) {
  // A timer already armed is left alone, whereas _resubscribeLater replaces it; a gap request thus
  // cannot weaken an unconditional renewal into one that depends on held items.
  if (!resubscribeTimers_.contains(group->gid)) armResubscribe(account, group, true);
}

void GroupMessenger::armResubscribe(const AccountPtr& account, const GroupPtr& group, bool whileHeld) {
  resubscribeTimers_[group->gid] = clock_.startTimer(fetchRetryMs, [this, account, group, whileHeld] {
    // The timer and its captures go with the erase; keep them first.
    const AccountPtr forAccount = account;
    const GroupPtr again = group;
    const bool onlyForGap = whileHeld;
    resubscribeTimers_.erase(again->gid);
    // The group may have stopped receiving or its identity gone offline during the wait; without a
    // record there is nothing to renew.
    if (!receivingGroup(*again) || !subscribed_.contains(again->gid)) return;
    if (onlyForGap && !heldItems_.contains(again->gid)) return;
    unsubscribe(forAccount, again);
    // Passes group->seq as it stands now: if it has reached 40 during the wait, the renewed
    // subscription is given 40.
    subscribe(forAccount, again);
  });
}

qint64 GroupMessenger::since(const QString& identityId, const QString& gid) const {
  const auto found = _find(identityId, gid);
  return found ? found->second->seq : 0;
}

std::optional<std::pair<AccountPtr, GroupPtr>> GroupMessenger::_find(const QString& identityId,
                                                                     const QString& gid) const {
  for (models::MasterAccount* identity : state_.identities()) {
    if (identity->id != identityId) continue;
    for (const AccountPtr& account : identity->subs) {
      for (const GroupPtr& group : account->groups) {
        if (group->gid == gid) return std::pair{account, group};
      }
    }
  }
  return std::nullopt;
}

QCoro::Task<void> GroupMessenger::resume(AccountPtr account) {
  // Works on a copy, because account->groups may change while the loop is suspended.
  const QList<GroupPtr> groups = account->groups;
  for (const GroupPtr& group : groups) {
    subscribe(account, group);
    co_await _sendWelcomes(account, group);
    // Asked again because the group may have stopped receiving during the await.
    if (receivingGroup(*group)) co_await _sendAdded(account, group);
  }
}

void GroupMessenger::offlineIdentity(const QString& identityId) {
  for (auto it = subscribed_.begin(); it != subscribed_.end();) {
    // erase returns the next entry, so the loop must not advance again after it.
    it = it.value() == identityId ? subscribed_.erase(it) : std::next(it);
  }
}

void GroupMessenger::closeIdentity(const QString& identityId) {
  for (models::MasterAccount* identity : state_.identities()) {
    if (identity->id != identityId) continue;
    for (const AccountPtr& account : identity->subs) {
      for (const GroupPtr& group : account->groups) _forget(*group);
    }
  }
  offlineIdentity(identityId);
}

void GroupMessenger::_forget(const models::Group& group) {
  rechecks_.cancel(group.gid);
  resubscribeTimers_.erase(group.gid);
  heldItems_.remove(group.gid);
  pendingLeaves_.remove(group.gid);
  // passedAt_ is keyed by proposal id, so this must run while the group still holds its proposals.
  for (const auto& [id, proposal] : group.proposals) passedAt_.remove(id);
}

}  // namespace velaro::app::messaging
