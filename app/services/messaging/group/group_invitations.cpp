/*
 * Brings a friend into an existing group, with a MemberInvite recording how far that has come.
 * inviteMember creates it, _onInviteReply adds the key package from the accept, _proposeInvite
 * turns that into an add-member proposal, and _sendInviteWelcome delivers the Welcome and deletes
 * the entry. Replies to the invitation that created a group end up here too and go on to
 * _admitLate. Tasks pass on a key made from id and sid instead of a pointer, because the list
 * changes between steps and late accepters of one creation share the same id.
 */
#include "l10n/localisation.h"
#include "runtime/log.h"
#include "services/messaging/group/group_messenger.h"
#include "services/messaging/group/invite_upkeep.h"
#include "services/messaging/group/proposal_rules.h"
#include "services/messaging/group/scoped_entry.h"
#include "runtime/uuid_v7.h"

// Member invitations into existing groups and the welcomes of added members.
namespace velaro::app::messaging {

namespace {

using models::MemberInvite;

const QString forwardKind = QStringLiteral("group_welcome_fwd");

bool invitableGroup(const models::Group& group) {
  return !group.dropped && group.status == models::GroupStatus::active;
}

}  // namespace

// Runs all checks before changing anything, then stores the invite and sends it. If the send fails
// the stored invite is taken back, so the friend can be invited again at once.
QCoro::Task<void> GroupMessenger::inviteMember(AccountPtr account, GroupPtr group, FriendPtr contact,
                                               bool rejoin) {
  if (!contact->connected || !contact->peerFkPub) throw StateError(t(QStringLiteral("好友的密钥还没到")));
  if (auto refusal = cannotPropose(*group, account->sid(), models::ProposalType::addMember, rejoin)) {
    throw StateError(*refusal);
  }
  const QString sid = contact->sid;
  // A rejoin is for someone still listed as a member, an ordinary invitation for someone who is
  // not; each is refused in the other's case.
  if (rejoin && !group->isMember(sid)) throw StateError(t(QStringLiteral("对方不在群里")));
  if (!rejoin && group->isMember(sid)) throw StateError(t(QStringLiteral("对方已经在群里")));
  const std::int64_t now = clock_.nowSeconds();
  if (std::ranges::any_of(group->invites, [&](const MemberInvite& invite) {
        return invite.sid == sid && invitePending(*group, invite, now);
      })) {
    throw StateError(t(QStringLiteral("已经邀请过，正在等管理员同意")));
  }
  // Whatever is left for this sid is no longer pending, so it is replaced, and the friend has a
  // single invite in this group.
  group->invites.removeIf([&](const MemberInvite& invite) { return invite.sid == sid; });
  const MemberInvite invite{.id = uuidV7(clock_.nowMs()), .sid = sid, .rejoin = rejoin, .at = now};
  group->invites.append(invite);
  // Flushed before the send, so the id in the invitation is on record by the time an answer can
  // come.
  co_await state_.flush();

  const QByteArray payload = _payload(QStringLiteral("group_invite"), {.invite_id = invite.id,
                                                                       .group_name = group->name,
                                                                       .rejoin = rejoin,
                                                                       .gid_hash = group->gidHash(),
                                                                       .single = group->single});
  std::exception_ptr failure;
  try {
    co_await links_.sendSystemByMk(account, contact, QStringLiteral("group_invite"), payload);
  } catch (...) {
    failure = std::current_exception();
  }
  if (failure) {
    // Removed by id, because the list may have changed during the send.
    group->invites.removeIf([&](const MemberInvite& made) { return made.id == invite.id; });
    state_.markDirty();
    std::rethrow_exception(failure);
  }
  state_.notifyListeners();
}

// Looks first for a member invite waiting for this answer, then for a group of our own whose
// creation invitation it answers. The sender is taken from the contact and not from the payload,
// so a reply counts only for the friend it came from.
QCoro::Task<bool> GroupMessenger::_onInviteReply(AccountPtr account, FriendPtr contact, Inbound inner,
                                                 GroupPayload payload) {
  const QString sender = contact->sid;
  const bool accepted = inner.op == QStringLiteral("group_invite_accept");
  for (const GroupPtr& group : account->groups) {
    if (!invitableGroup(*group)) continue;
    // An invite that already has a key package or is marked outdated no longer matches, so a
    // repeated accept cannot replace the first key package.
    const auto invite = std::ranges::find_if(group->invites, [&](const MemberInvite& candidate) {
      return candidate.id == payload.invite_id && candidate.sid == sender && !candidate.keyPackage &&
             !candidate.outdated;
    });
    if (invite == group->invites.end()) continue;
    if (!accepted) {
      group->invites.erase(invite);
    } else {
      const KeyPackageFacts facts = keyPackageFacts(payload.key_package);
      // The key package must name the sender, or the add would bring in a different sid. The
      // invite is left as it was and can still be answered.
      if (facts.sid != sender) co_return _ignore(QStringLiteral("key package of another SID"));
      if (group->single && !facts.supportsSingle) {
        relayLog(logSid(sender) + QStringLiteral(" accepted the invite with an outdated client"));
        // The invite stays in the list with this mark and gets no key package, so _proposeInvite
        // will not act on it.
        invite->outdated = true;
      } else {
        invite->keyPackage = payload.key_package;
        // The key is built before the call, and the iterator is not used afterwards, when the list
        // may have changed.
        co_await _proposeInvite(account, group, _inviteKey(invite->id, invite->sid));
      }
    }
    state_.notifyListeners();
    co_return true;
  }

  // A late answer to the invitation that created one of our groups.
  const QString own = account->sid();
  // Applies only to groups that this account created, and only while the sender is still listed as
  // not having answered.
  const auto created = std::ranges::find_if(account->groups, [&](const GroupPtr& group) {
    return invitableGroup(*group) && group->creator == own && group->creationInviteId == payload.invite_id &&
           group->creationInvitees.contains(sender);
  });
  if (created == account->groups.end())
    co_return _ignore(inner.op + QStringLiteral(" for no waiting invite"));
  const GroupPtr group = *created;
  if (!accepted) {
    // Once removed, the sender no longer matches the search above, so an accept sent after a
    // decline is ignored.
    group->creationInvitees.remove(sender);
    state_.markDirty();
    co_return true;
  }
  const std::int64_t now = clock_.nowSeconds();
  if (!group->admitsLate(sender, now))
    co_return _ignore(QStringLiteral("late accept after the creation invite expired"));
  const KeyPackageFacts facts = keyPackageFacts(payload.key_package);
  if (facts.sid != sender) co_return _ignore(QStringLiteral("key package of another SID"));
  if (group->single && !facts.supportsSingle) {
    relayLog(logSid(sender) + QStringLiteral(" accepted the creation invite late with an outdated client"));
    // The earlier entry is removed first, so repeated accepts from an outdated client leave one
    // marked invite and not several.
    group->invites.removeIf([&](const MemberInvite& invite) {
      return invite.sid == sender && invite.id == group->creationInviteId;
    });
    group->invites.append(
        MemberInvite{.id = group->creationInviteId, .sid = sender, .at = now, .outdated = true});
    state_.notifyListeners();
    co_return true;
  }
  // Copied for the task, which outlives this handler; the reply counts as handled without waiting
  // for the flush and the proposal.
  const QByteArray keyPackage = payload.key_package;
  _spawn(QStringLiteral("admit late accept"), [this, account, group, sender, keyPackage]() {
    return _admitLate(account, group, sender, keyPackage);
  });
  co_return true;
}

// Starts the proposal in a task of its own and returns without its result. Calls for an invite
// that has no key package, already has a proposal or is being proposed do nothing, so callers need
// not check first.
QCoro::Task<void> GroupMessenger::_proposeInvite(AccountPtr account, GroupPtr group, QString inviteKey) {
  const MemberInvite* invite = _memberInvite(*group, inviteKey);
  if (!invite || invite->proposalId || !invite->keyPackage || !invitableGroup(*group) ||
      proposing_.contains(inviteKey)) {
    co_return;
  }
  // Entered before the task is spawned, so a second call made before the task gets to run is
  // turned away as well.
  proposing_.insert(inviteKey);
  _spawn(QStringLiteral("propose add member"), [this, account, group, inviteKey]() -> QCoro::Task<void> {
    std::exception_ptr failure;
    // Looked up again because the invite may have been removed before the task started. In that
    // case nothing is proposed, but the key still leaves proposing_.
    const MemberInvite* current = _memberInvite(*group, inviteKey);
    const QString sid = current ? current->sid : QString();
    if (current) {
      ProposeOptions options{
          .inviteKey = inviteKey, .keyPackage = *current->keyPackage, .rejoin = current->rejoin, .sid = sid};
      try {
        co_await propose(account, group, models::ProposalType::addMember, std::move(options));
      } catch (...) {
        failure = std::current_exception();
      }
    }
    // Runs after a failure too; otherwise this invite could not be proposed again.
    proposing_.remove(inviteKey);
    if (failure) {
      relayLog(QStringLiteral("group %1 add proposal for %2 failed at epoch %3: %4")
                   .arg(logSid(group->gid), logSid(sid))
                   .arg(group->epoch)
                   .arg(logErr(failure)));
    }
  });
}

// Gives each Welcome its own task, so a failed delivery does not stop the others. The keys are
// gathered first because the deliveries remove entries from invites.
QCoro::Task<void> GroupMessenger::_sendAdded(AccountPtr account, GroupPtr group) {
  QList<QString> welcomed;
  for (const MemberInvite& invite : group->invites) {
    if (invite.welcome) welcomed.append(_inviteKey(invite.id, invite.sid));
  }
  for (const QString& key : welcomed) {
    _spawn(QStringLiteral("send welcome"),
           [this, account, group, key]() { return _sendInviteWelcome(account, group, key); });
  }
  if (!group->welcomeFwds.isEmpty()) {
    _spawn(QStringLiteral("forward welcome"), [this, account, group]() { return _sendFwds(account, group); });
  }
  co_return;
}

// Deletes the invite only after the Welcome was sent or, when the sid has no connected friend, a
// note was added to the group. An exception on the way leaves the invite in place, and the next
// maintain tries again.
QCoro::Task<void> GroupMessenger::_sendInviteWelcome(AccountPtr account, GroupPtr group, QString inviteKey) {
  const MemberInvite* invite = _memberInvite(*group, inviteKey);
  if (!invite || !invite->welcome) co_return;
  const QString sid = invite->sid;
  if (const FriendPtr contact = _connectedFriend(*account, sid)) {
    auto sending = _sendBig(account, contact, std::make_shared<const QByteArray>(*invite->welcome));
    co_await std::move(sending);
  } else {
    const QString note = t(QStringLiteral("{p0} 已加入群，但已不是你的好友，入群信息没能发给他"),
                           {{QStringLiteral("p0"), state_.memberName(account, group, sid)}});
    const QList<QString> mentions{sid};
    co_await state_.addGroupNote(account, group, note, QStringLiteral("unwelcomed-") + inviteKey, mentions);
  }
  // Found by key again, since the pointer from the start may not have survived the await.
  group->invites.removeIf(
      [&](const MemberInvite& sent) { return _inviteKey(sent.id, sent.sid) == inviteKey; });
  state_.markDirty();
}

// Sends the queued Welcomes through the group one at a time, with forwarding_ allowing one such
// loop per group. An entry is dropped only after its send, so an interruption between the two
// leads to a second send and not to a lost Welcome.
QCoro::Task<void> GroupMessenger::_sendFwds(AccountPtr account, GroupPtr group) {
  if (forwarding_.contains(group->gid)) co_return;
  const ScopedEntry running(forwarding_, group->gid);
  // Both conditions are tested on every round, because the queue and the group's status can change
  // during the awaits.
  while (!group->welcomeFwds.isEmpty() && invitableGroup(*group)) {
    const models::AddedWelcome forward = group->welcomeFwds.first();
    const QByteArray payload = _payload(
        forwardKind, {.welcome = forward.welcome, .proposal_id = forward.proposalId, .sid = forward.sid});
    co_await _sendSystem(account, group, forwardKind, payload);
    std::function<QCoro::Task<void>()> drop = [this, account, group,
                                               id = forward.proposalId]() -> QCoro::Task<void> {
      // Removed by proposal id and not by position, since the queue may have changed while the
      // lock was awaited.
      group->welcomeFwds.removeIf([&](const models::AddedWelcome& sent) { return sent.proposalId == id; });
      co_await _save(account, group);
    };
    co_await _locked(group, std::move(drop));
  }
}

// The pointer leads into group.invites, so copy what is needed before the next co_await or change
// to the list. It is nullptr when the invite is gone.
MemberInvite* GroupMessenger::_memberInvite(models::Group& group, const QString& inviteKey) {
  for (MemberInvite& invite : group.invites) {
    if (_inviteKey(invite.id, invite.sid) == inviteKey) return &invite;
  }
  return nullptr;
}

}  // namespace velaro::app::messaging
