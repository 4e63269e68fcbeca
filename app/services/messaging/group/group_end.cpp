/*
 * Keeps an account's groups going and takes them out of use. maintain restarts unfinished work:
 * draft creation, Welcomes, subscriptions, proposals, key updates and deletions at the relay.
 * leave only posts a proposal, whereas _end closes the group locally and records in deletePending
 * why the relay should delete it. _deleteOnRelay clears that mark once the relay is done, so an
 * interrupted deletion is taken up by a later maintain. Where group state is saved, memory and row
 * are kept in step by undoing early changes when the write fails.
 */
#include "l10n/localisation.h"
#include "models/enum_texts.h"
#include "relay_client/relay_exception.h"
#include "runtime/log.h"
#include "services/messaging/group/group_messenger.h"
#include "services/messaging/group/invite_upkeep.h"
#include "services/messaging/group/proposal_rules.h"
#include "services/messaging/group/scoped_entry.h"
#include "services/messaging/key_copies.h"
#include "runtime/uuid_v7.h"

// Group maintenance, leaving, dissolving and the end of a group.
namespace velaro::app::messaging {

namespace {

using models::GroupStatus;

bool usable(const models::Group& group) { return !group.dropped && group.status == GroupStatus::active; }

}  // namespace

void GroupMessenger::maintain(AccountPtr account, std::int64_t now) {
  // A draft under creation is kept even when expired, because createNow still reads it for late
  // accepts and create writes a failure to it.
  account->groupDrafts.removeIf(
      [&](const models::GroupDraft& draft) { return draft.failed(now) && !creating_.contains(draft.id); });
  // Ids are copied first so that the loop does not depend on groupDrafts staying unchanged while
  // creations start.
  QList<QString> drafts;
  for (const models::GroupDraft& draft : account->groupDrafts) drafts.append(draft.id);
  for (const QString& draftId : drafts) _autoCreate(account, draftId);

  const QList<GroupPtr> groups = account->groups;
  for (const GroupPtr& group : groups) {
    _spawn(QStringLiteral("send welcomes"),
           [this, account, group]() { return _sendWelcomes(account, group); });
    if (!subscribed_.contains(group->gid)) subscribe(account, group);
  }

  // Matches are collected before anything is dropped, so the list is not altered while it is being
  // read.
  QList<std::pair<QString, QString>> stale;
  for (const models::GroupInvite& invite : account->groupInvites) {
    if (receivedInviteStale(invite, now)) stale.append({invite.id, invite.from});
  }
  for (const auto& [id, from] : stale) _dropInvite(*account, id, from);

  for (const GroupPtr& group : groups) {
    if (usable(*group)) _maintainGroup(account, group, now);
  }
  // Runs over all groups and not just the usable ones, because _end has already taken a group with
  // a pending deletion out of the active state.
  for (const GroupPtr& group : groups) {
    if (group->deletePending) {
      _spawn(QStringLiteral("delete group"),
             [this, account, group]() { return _deleteOnRelay(account, group); });
    }
  }
}

// Does its bookkeeping at once and spawns whatever needs storage or the relay, so one slow group
// does not hold up the others.
void GroupMessenger::_maintainGroup(const AccountPtr& account, const GroupPtr& group, std::int64_t now) {
  const QStringList expired = expiredProposals(*group, now);
  for (const QString& id : expired) {
    passedAt_.remove(id);
    // The record is made from the stored proposal, so it has to be built before the proposal is
    // removed.
    models::ProposalRecord record = models::ProposalRecord::of(
        *group->proposals.find(id), models::ProposalEnd::expired, clock_.nowSeconds());
    group->proposals.remove(id);
    group->recordProposal(std::move(record));
  }
  // One save covers all the proposals that expired in this pass, and it waits its turn under the
  // group's lock.
  if (!expired.isEmpty()) {
    _spawn(QStringLiteral("save group"), [this, account, group]() -> QCoro::Task<void> {
      std::function<QCoro::Task<void>()> save = [this, account, group]() { return _save(account, group); };
      co_await _locked(group, std::move(save));
    });
  }
  group->invites.removeIf(
      [now](const models::MemberInvite& invite) { return memberInviteStale(invite, now); });
  _due(account, group, now);
  // Collected as keys because the proposals run as separate tasks, which find their invite again
  // by key.
  QList<QString> unproposed;
  for (const models::MemberInvite& invite : group->invites) {
    if (inviteNeedsProposal(*group, invite)) unproposed.append(_inviteKey(invite.id, invite.sid));
  }
  for (const QString& key : unproposed) {
    _spawn(QStringLiteral("propose invite"),
           [this, account, group, key]() { return _proposeInvite(account, group, key); });
  }
  _spawn(QStringLiteral("send welcomes of added members"),
         [this, account, group]() { return _sendAdded(account, group); });
  // A group without a recorded key update starts counting now, before keyUpdateDue reads the
  // value.
  if (group->keyUpdatedAt == 0) group->keyUpdatedAt = now;
  if (now >= keyUpdateDue(*group, account->sid())) {
    _spawn(QStringLiteral("key update"), [this, account, group]() { return _selfUpdate(account, group); });
  }
}

// Builds and stores a leave proposal under the group's lock, then posts it outside the lock. The
// group stays active here, since a proposal alone removes nobody. If the relay is at another
// epoch, one second attempt follows.
QCoro::Task<void> GroupMessenger::leave(AccountPtr account, GroupPtr group) {
  for (int attempt = 0;; ++attempt) {
    if (!account->device()) throw StateError(t(QStringLiteral("账号还没有连上中继")));
    // std::function needs a copyable callable, so the seed is shared by pointer, and each use
    // makes its own copy of it.
    auto seed = std::make_shared<const SecretBytes>(copySecret(account->device()->dk_seed));
    const std::int64_t now = clock_.nowSeconds();
    std::function<QCoro::Task<std::pair<QByteArray, std::int64_t>>()> propose =
        [this, account, group, seed, now]() -> QCoro::Task<std::pair<QByteArray, std::int64_t>> {
      // Tested under the lock, because the group may have ended while this call was waiting for
      // it.
      if (!usable(*group)) throw StateError(groupClosedText());
      auto leaving = groupLeave({.state = group->mls, .dk_seed = copySecret(*seed)});
      const GroupSent sent = co_await std::move(leaving);
      const std::int64_t sentBefore = group->leaveSentAt;
      // Set before the save because the row is written from the group, and put back below if the
      // save fails.
      group->leaveSentAt = now;
      std::exception_ptr failure;
      try {
        const GroupRowChange unchanged;
        co_await state_.saveGroup(account, group, sent.state, group->seq, unchanged);
      } catch (...) {
        failure = std::current_exception();
      }
      if (failure) {
        group->leaveSentAt = sentBefore;
        std::rethrow_exception(failure);
      }
      // Memory takes the new MLS state only after the row is written, so it never runs ahead of
      // storage.
      group->mls = sent.state;
      co_return std::pair{sent.message, group->epoch};
    };
    // Message and epoch leave the lock as a pair, so the relay is told the epoch the message was
    // made in even if the group moves on.
    const auto [message, epoch] = co_await _locked(group, std::move(propose));

    std::optional<std::int64_t> target;
    std::exception_ptr failure;
    try {
      co_await links_.relayClient().postGroupMsg(group->gid, group->token, message, epoch, uuidV7(clock_.nowMs()),
                                           GroupMsgKind::proposal);
    } catch (const RelayException& refused) {
      // If the message was made in epoch 7 and the relay answers 409 with epoch 9, target becomes
      // 9, the group catches up and a new proposal is built. A 409 on the second attempt is thrown
      // to the caller.
      if (refused.status() == 409 && refused.currentEpoch() && attempt == 0) target = refused.currentEpoch();
      if (!target) failure = std::current_exception();
    } catch (...) {
      failure = std::current_exception();
    }
    if (failure) std::rethrow_exception(failure);
    if (!target) {
      _recheckLater(account, group);
      co_return;
    }
    co_await _catchUp(group, *target);
  }
}

// Does nothing unless a leave is noted for this group in pendingLeaves_. The builder takes the
// state it is handed and copies the seed on each call, so it does not depend on how often commit
// runs it.
QCoro::Task<void> GroupMessenger::_commitLeave(AccountPtr account, GroupPtr group) {
  if (!account->device() || !usable(*group) || !pendingLeaves_.contains(group->gid)) co_return;
  auto seed = std::make_shared<const SecretBytes>(copySecret(account->device()->dk_seed));
  CommitBuilder build = [seed](QByteArray state) {
    return groupCommitLeave({.state = state, .dk_seed = copySecret(*seed)});
  };
  auto committing = commit(account, group, std::move(build));
  co_await std::move(committing);
}

// The group keeps its thread and row, so its history stays readable.
QCoro::Task<void> GroupMessenger::_end(AccountPtr account, GroupPtr group, GroupStatus status,
                                       EndOptions options) {
  // Makes the end happen once: a later call cannot replace the status and reason that the first
  // one stored. This method takes no lock itself; _dissolve wraps it in one.
  if (!usable(*group)) co_return;
  relayLog(QStringLiteral("group ") + logSid(group->gid) + QLatin1Char(' ') +
           QString::fromLatin1(models::enumText(status)));
  // Without values in the options, the group's present state and sequence number are written
  // again.
  const QByteArray mls = options.newState.value_or(group->mls);
  const std::int64_t seq = options.seq.value_or(group->seq);
  // The row is written from the group, so the reason is set first and put
  // back when the write fails.
  const std::optional<models::GroupDeleteReason> pendingBefore = group->deletePending;
  group->deletePending = options.deleteReason;
  std::exception_ptr failure;
  try {
    const GroupRowChange ended{.status = status};
    co_await state_.saveGroup(account, group, mls, seq, ended);
  } catch (...) {
    failure = std::current_exception();
  }
  if (failure) {
    group->deletePending = pendingBefore;
    std::rethrow_exception(failure);
  }
  // Everything from here on follows a successful write. After a failed one the group is still
  // active and subscribed, with its old deletePending.
  group->mls = mls;
  group->seq = seq;
  group->status = status;
  if (options.deleteReason == models::GroupDeleteReason::dissolve) {
    // The dissolution carried out its proposal.
    QList<QString> dissolutions;
    for (const auto& [id, proposal] : group->proposals) {
      if (proposal.type == models::ProposalType::dissolve) dissolutions.append(id);
    }
    _dropExecuted(account, group, dissolutions);
  }
  unsubscribe(account, group);
  _forget(*group);
  _changed(*group);
  state_.notifyListeners();
}

QCoro::Task<void> GroupMessenger::_underMin(AccountPtr account, GroupPtr group) {
  EndOptions underMin{.deleteReason = models::GroupDeleteReason::underMin};
  // _end is called here without taking the lock. The deletion is a task of its own, so the caller
  // does not wait for the relay.
  co_await _end(account, group, GroupStatus::dissolved, std::move(underMin));
  _spawn(QStringLiteral("delete group"), [this, account, group]() { return _deleteOnRelay(account, group); });
}

// Tells the members first, while the group is still active. If that send throws, the group is
// neither ended nor deleted. Only the ending runs under the lock, not the message or the deletion.
QCoro::Task<void> GroupMessenger::_dissolve(AccountPtr account, GroupPtr group, QByteArray approvals) {
  co_await _sendSystem(account, group, QStringLiteral("group_dissolve"), approvals);
  std::function<QCoro::Task<void>()> ending = [this, account, group]() {
    EndOptions dissolved{.deleteReason = models::GroupDeleteReason::dissolve};
    return _end(account, group, GroupStatus::dissolved, std::move(dissolved));
  };
  co_await _locked(group, std::move(ending));
  _spawn(QStringLiteral("delete group"), [this, account, group]() { return _deleteOnRelay(account, group); });
}

QCoro::Task<void> GroupMessenger::_deleteOnRelay(AccountPtr account, GroupPtr group) {
  // maintain starts this on each pass while deletePending is set, so deleting_ keeps a second task
  // for the same group from running alongside the first.
  if (!group->deletePending || deleting_.contains(group->gid)) co_return;
  const ScopedEntry running(deleting_, group->gid);
  std::exception_ptr failure;
  try {
    co_await links_.relayClient().deleteGroup(group->gid, group->token, *group->deletePending);
  } catch (const RelayException& refused) {
    // Our token no longer counts, or another member deleted it first.
    if (refused.status() != 401 && refused.status() != 404) failure = std::current_exception();
  } catch (...) {
    failure = std::current_exception();
  }
  // deletePending is still set at this point, which is what lets a later maintain repeat the
  // request.
  if (failure) std::rethrow_exception(failure);
  std::function<QCoro::Task<void>()> clear = [this, account, group]() -> QCoro::Task<void> {
    // Cleared before the save because the row is written from the group; if the save fails, the
    // reason returns and the deletion stays due.
    const std::optional<models::GroupDeleteReason> reason = std::exchange(group->deletePending, std::nullopt);
    std::exception_ptr saveFailure;
    try {
      co_await _save(account, group);
    } catch (...) {
      saveFailure = std::current_exception();
    }
    if (saveFailure) {
      group->deletePending = reason;
      std::rethrow_exception(saveFailure);
    }
  };
  co_await _locked(group, std::move(clear));
}

// Stops the subscription and forgets the group's working state first, then runs drop through the
// queue kept for this gid. A failure of drop is only logged, so the caller cannot tell from the
// return that it worked.
QCoro::Task<void> GroupMessenger::remove(AccountPtr account, GroupPtr group,
                                         std::function<QCoro::Task<void>()> drop) {
  unsubscribe(account, group);
  _forget(*group);
  _changed(*group);
  std::exception_ptr failure;
  try {
    co_await lockTails_.run(group->gid, std::move(drop));
  } catch (...) {
    failure = std::current_exception();
  }
  if (failure) relayLog(QStringLiteral("delete group failed: ") + logErr(failure));
}

}  // namespace velaro::app::messaging
