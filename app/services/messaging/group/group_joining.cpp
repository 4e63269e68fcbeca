/*
 * Turns system messages from friends into group membership. onSystem files an incoming invitation,
 * accept answers it with a key package whose secret stays in the invitation, and a later Welcome
 * goes to _join, which tries the stored secrets until one opens it. The outcome is a new group or,
 * where an earlier membership had ended, a _rejoin. On the committing side, _takeWelcome and
 * _onWelcomeFwd attach a Welcome to the invite of the member who has to deliver it. The account's
 * invitations can change during a co_await, so accept and _join find them again by id and inviter.
 */
#include "l10n/localisation.h"
#include "models/base64url.h"
#include "models/wipe_key.h"
#include "runtime/log.h"
#include "services/messaging/group/group_messenger.h"
#include "services/messaging/group/proposal_rules.h"
#include "services/messaging/group/scoped_entry.h"
#include "services/messaging/key_copies.h"
#include "services/messaging/send_path.h"
#include "runtime/uuid_v7.h"

// Joining groups: invitations, answers and welcomes carried 1:1, and the
// committer's hand-over of a Welcome to the member who invited.
namespace velaro::app::messaging {

namespace {

using models::Group;
using models::GroupInvite;

// Seconds, which makes seven days. accept applies it only to invitations that name a group; one
// for a group still to be created has no gid and is not held to it there.
constexpr std::int64_t memberInviteLifetime = 604'800;

// These strings travel between clients and also choose how a payload is encoded and decoded, so
// both sides must use exactly the same ones.
const QString inviteKind = QStringLiteral("group_invite");
const QString acceptKind = QStringLiteral("group_invite_accept");
const QString declineKind = QStringLiteral("group_invite_decline");
const QString welcomeKind = QStringLiteral("group_welcome");
// Carries a reference to a payload too big to go inline. onSystem takes it only when it opens to a
// Welcome.
const QString refKind = QStringLiteral("group_ref");

// The same text form in which onSystem stores the gid of an invitation, so that _join can compare
// the two as strings.
QString gidOf(const GroupInfo& info) { return QString::fromLatin1(models::toBase64Url(info.gid_hash)); }

// What a rejoin resets of a group, kept so that a failed save puts it back.
struct Membership {
  QByteArray mls;
  std::int64_t seq = 0;
  models::GroupStatus status = models::GroupStatus::active;
  std::int64_t joinEpoch = 0;
  models::OrderedSet<QString> prevAdmins;
  std::int64_t keyUpdatedAt = 0;
  std::int64_t sentSinceUpdate = 0;
  std::int64_t leaveSentAt = 0;
  std::optional<models::GroupDeleteReason> deletePending;
  std::optional<models::AddedWelcome> pendingWelcome;
  models::OrderedMap<QString, models::GroupProposal> proposals;
  QList<models::MemberInvite> invites;
  QList<models::AddedWelcome> welcomeFwds;
  // _rejoin does not assign this and the following fields itself. They are kept because it calls
  // applyInfo before the save, and restore then brings back the old values whatever that call
  // changed.
  QString name;
  QString announcement;
  std::int64_t epoch = 0;
  bool single = false;
  QList<GroupMember> members;
  QByteArray token;
  models::OrderedSet<QString> doneProposals;

  static Membership of(Group& group) {
    // The initialisers must stay in the order of the declarations. A field that _rejoin starts to
    // change has to be added to the struct, here and in restore, or a failed save leaves it half
    // renewed.
    return {.mls = group.mls,
            .seq = group.seq,
            .status = group.status,
            .joinEpoch = group.joinEpoch,
            .prevAdmins = group.prevAdmins,
            .keyUpdatedAt = group.keyUpdatedAt,
            .sentSinceUpdate = group.sentSinceUpdate,
            .leaveSentAt = group.leaveSentAt,
            .deletePending = group.deletePending,
            .pendingWelcome = group.pendingWelcome,
            .proposals = group.proposals,
            .invites = group.invites,
            .welcomeFwds = group.welcomeFwds,
            .name = group.name,
            .announcement = group.announcement,
            .epoch = group.epoch,
            .single = group.single,
            .members = group.members,
            .token = group.token,
            .doneProposals = group.doneProposals};
  }
  // Puts back the group in memory only; nothing is saved here.
  void restore(Group& group) const {
    group.mls = mls;
    group.seq = seq;
    group.status = status;
    group.joinEpoch = joinEpoch;
    group.prevAdmins = prevAdmins;
    group.keyUpdatedAt = keyUpdatedAt;
    group.sentSinceUpdate = sentSinceUpdate;
    group.leaveSentAt = leaveSentAt;
    group.deletePending = deletePending;
    group.pendingWelcome = pendingWelcome;
    group.proposals = proposals;
    group.invites = invites;
    group.welcomeFwds = welcomeFwds;
    group.name = name;
    group.announcement = announcement;
    group.epoch = epoch;
    group.single = single;
    group.members = members;
    group.token = token;
    group.doneProposals = doneProposals;
  }
};

// Copies of what identifies an invitation. _join holds these across its awaits instead of pointers
// into groupInvites, which would dangle once the list changes.
struct Candidate {
  QString id;
  QString from;
  QString gid;
};

}  // namespace

// The result is true when the message was taken, which includes a repeated invitation, and false
// when it was ignored. Listeners are notified at the end only, so the early returns leave them
// alone.
QCoro::Task<bool> GroupMessenger::onSystem(AccountPtr account, FriendPtr contact, Inbound inner) {
  QString kind = inner.op;
  QByteArray payload = inner.payload;
  const QString sender = contact->sid;
  // Checked before a group_ref is opened, so that nothing is fetched for a blocked contact.
  if (account->isBlocked(sender)) co_return _ignore(QStringLiteral("group message from a blocked contact"));
  if (kind == refKind) {
    auto opening = _openBig(payload);
    const std::optional<std::pair<QString, QByteArray>> opened = co_await std::move(opening);
    if (!opened || opened->first != welcomeKind)
      co_return _ignore(QStringLiteral("group_ref without a welcome"));
    // From here on a referenced Welcome is handled just like one that came inline.
    kind = welcomeKind;
    payload = opened->second;
  }
  const GroupPayload decoded = decodeGroupPayload({.kind = kind, .data = payload});
  const std::int64_t now = clock_.nowSeconds();

  if (kind == inviteKind) {
    // A repeated delivery keeps the first entry. Replacing it would lose the key package secret of
    // an answer already sent, and its Welcome could no longer be opened.
    if (_receivedInvite(*account, decoded.invite_id, sender)) co_return true;
    // Newest first. An empty gid marks an invitation to a group that does not exist yet, and both
    // accept and _join decide by it.
    account->groupInvites.prepend(GroupInvite{
        .id = decoded.invite_id,
        .single = decoded.single,
        .gid = decoded.gid_hash.isEmpty() ? QString()
                                          : QString::fromLatin1(models::toBase64Url(decoded.gid_hash)),
        .from = sender,
        .name = clipCodePoints(decoded.group_name, maxGroupNameLength),
        .at = now,
        .rejoin = decoded.rejoin});
  } else if (kind == acceptKind || kind == declineKind) {
    // An answer whose id matches no creation draft belongs to an invite into an existing group, or
    // to a draft that was cancelled, and goes on to _onInviteReply.
    const auto draft = std::ranges::find_if(account->groupDrafts, [&](const models::GroupDraft& candidate) {
      return candidate.id == decoded.invite_id;
    });
    if (draft == account->groupDrafts.end())
      co_return co_await _onInviteReply(account, contact, inner, decoded);
    if (!draft->waitsFor(sender)) co_return _ignore(kind + QStringLiteral(" for no waiting invite"));
    if (draft->failed(now)) co_return _ignore(kind + QStringLiteral(" after the invite expired"));
    if (kind == declineKind) {
      draft->declined.insert(sender);
    } else {
      const KeyPackageFacts facts = keyPackageFacts(decoded.key_package);
      // The package decides which account is added, so it has to name the friend who answered.
      // Otherwise the draft would count one SID as accepted while holding the package of another.
      if (facts.sid != sender) co_return _ignore(QStringLiteral("key package of another SID"));
      // Only a draft marked single needs the support; without it the friend is listed as outdated
      // and no package is stored.
      if (!draft->single || facts.supportsSingle) {
        draft->accepted.append({.sid = sender, .keyPackage = decoded.key_package});
        _autoCreate(account, draft->id);
      } else {
        relayLog(logSid(sender) + QStringLiteral(" accepted the creation invite with an outdated client"));
        draft->outdated.insert(sender);
      }
    }
  } else if (kind == welcomeKind) {
    auto joining = _join(account, contact, decoded);
    if (!co_await std::move(joining)) co_return false;
  } else {
    co_return _ignore(QStringLiteral("group kind ") + kind);
  }
  state_.notifyListeners();
  co_return true;
}

// Answers an invitation with a key package. A package made by an earlier attempt is used again, so
// an answer whose sending failed can be repeated unchanged. The entry stays in the list after the
// answer, because _join needs its secret to open the Welcome.
QCoro::Task<void> GroupMessenger::accept(AccountPtr account, QString inviteId, QString from) {
  GroupInvite* invite = _receivedInvite(*account, inviteId, from);
  const QString expired = t(QStringLiteral("邀请已过期"));
  if (!invite) throw StateError(expired);
  // Both times come from the own clock, as onSystem set the time on arrival. An invitation that
  // arrived at 1,000,000 is refused from 1,604,800 on, that second included.
  if (!invite->gid.isEmpty() && clock_.nowSeconds() - invite->at >= memberInviteLifetime)
    throw StateError(expired);
  const QString key = _inviteKey(inviteId, from);
  // replied covers an answer that went out, accepting_ one still under way. Without the second,
  // another call during the awaits below would send a second answer.
  if (invite->replied || accepting_.contains(key)) throw StateError(t(QStringLiteral("已经同意过了")));
  const ScopedEntry running(accepting_, key);
  const FriendPtr contact = _friend(*account, from);
  // Checked before the package is made, since its seed and certificate fields come from the
  // device.
  if (!account->device()) throw StateError(t(QStringLiteral("账号还没有连上中继")));
  if (!invite->kpState) {
    auto making =
        groupKeyPackage({.dk_seed = copySecret(account->device()->dk_seed), .identity = _identity(*account)});
    const KeyPackageOut made = co_await std::move(making);
    // The list may have changed while the core worked, so the old pointer must not be used. If the
    // invitation is gone, the accept ends here without storing or sending anything.
    invite = _receivedInvite(*account, inviteId, from);
    if (!invite) throw StateError(expired);
    invite->kpState = made.state;
    invite->keyPackage = made.key_package;
    // Saved before anything is sent, so that the Welcome opens after a restart.
    co_await state_.flush();
    invite = _receivedInvite(*account, inviteId, from);
    if (!invite) throw StateError(expired);
  }
  const QByteArray payload =
      _payload(acceptKind, {.invite_id = inviteId, .key_package = *invite->keyPackage});
  co_await links_.sendSystemByMk(account, contact, acceptKind, payload);
  // Set only after the send succeeded, so a failed one leaves the invitation open for another try.
  // A missing entry is no error here, as the answer is already out.
  if (GroupInvite* answered = _receivedInvite(*account, inviteId, from)) answered->replied = true;
  state_.notifyListeners();
}

// The invitation is dropped only once the refusal has been sent; when the friend is gone or the
// send fails, it stays and can be declined again.
QCoro::Task<void> GroupMessenger::decline(AccountPtr account, QString inviteId, QString from) {
  const FriendPtr contact = _friend(*account, from);
  const QByteArray payload = _payload(declineKind, {.invite_id = inviteId});
  co_await links_.sendSystemByMk(account, contact, declineKind, payload);
  _dropInvite(*account, inviteId, from);
  state_.notifyListeners();
}

// Works on the own device only: the invited friends are told nothing, and an unknown id removes
// nothing.
void GroupMessenger::cancel(const AccountPtr& account, const QString& draftId) {
  account->groupDrafts.removeIf([&](const models::GroupDraft& draft) { return draft.id == draftId; });
  state_.notifyListeners();
}

// Nothing in the Welcome is relied on to tell which invitation it answers, so each stored secret
// that may fit is tried in turn. The first that opens it and passes the gid check decides the
// result.
QCoro::Task<bool> GroupMessenger::_join(AccountPtr account, FriendPtr contact, GroupPayload payload) {
  QList<Candidate> candidates;
  for (const GroupInvite& invite : account->groupInvites) {
    // An invitation to a new group counts only if its inviter sent the Welcome. One that names a
    // group may get its Welcome from another friend, since the gid check below ties it to the
    // right group.
    if (invite.kpState && (invite.from == contact->sid || !invite.gid.isEmpty())) {
      candidates.append({.id = invite.id, .from = invite.from, .gid = invite.gid});
    }
  }
  for (const Candidate& candidate : candidates) {
    // An earlier round of this loop has awaited, so the invitation may have been dropped since the
    // candidates were listed.
    const GroupInvite* invite = _receivedInvite(*account, candidate.id, candidate.from);
    if (!invite || !invite->kpState) continue;
    GroupOut joined;
    bool opened = true;
    // A secret that does not open the Welcome is an expected outcome and leads to the next
    // candidate. Errors other than CoreException end the whole join.
    try {
      auto joining =
          groupJoin({.kp_state = *invite->kpState, .gid_raw = payload.gid_raw, .welcome = payload.welcome});
      joined = co_await std::move(joining);
    } catch (const CoreException&) {
      opened = false;
    }
    if (!opened) continue;
    auto reading = groupInfo({.state = joined.state});
    const GroupInfo info = co_await std::move(reading);
    const QString gid = gidOf(info);
    // An invitation to group A whose secret opens a Welcome of group B is passed over and stays in
    // the list.
    if (!candidate.gid.isEmpty() && candidate.gid != gid) continue;

    const auto existing =
        std::ranges::find_if(account->groups, [&](const GroupPtr& group) { return group->gid == gid; });
    if (existing != account->groups.end()) {
      const GroupPtr known = *existing;
      // Only a membership that ended can be renewed. An active, dissolved or dropped group keeps
      // its state, and the Welcome is ignored.
      if (!known->dropped && known->status != models::GroupStatus::active &&
          known->status != models::GroupStatus::dissolved) {
        co_await _rejoin(account, known, joined.state, info, candidate.id, candidate.from);
        co_return true;
      }
      co_return _ignore(QStringLiteral("welcome of a joined group"));
    }

    auto group = std::make_shared<Group>(gid, info.epoch, joined.state);
    group->applyInfo(info);
    group->keyUpdatedAt = clock_.nowSeconds();
    // The creation data is taken over only when the inviter himself sent the Welcome. The own SID
    // is left out, so creationInvitees holds just the others.
    if (!payload.invite_id.isEmpty() && candidate.from == contact->sid) {
      group->creator = contact->sid;
      group->creationInviteId = payload.invite_id;
      group->creationInviteExpires = payload.expires;
      for (const QString& sid : payload.sids) {
        if (sid != account->sid()) group->creationInvitees.insert(sid);
      }
    }
    const GroupRowChange unchanged;
    // Saved before the group is added to the account: if the save fails, the list of groups is
    // untouched and the invitation still has its secret. The queue position starts at 0.
    co_await state_.saveGroup(account, group, joined.state, 0, unchanged);
    state_.addGroup(account, group);
    // A group entered at epoch 1 gets no note; entering at epoch 4 leaves one with the id
    // "joined-4".
    if (info.epoch > 1) {
      co_await _noteJoined(account, group, info.epoch);
    }
    _dropInvite(*account, candidate.id, candidate.from);
    relayLog(QStringLiteral("joined group %1 epoch=%2").arg(logSid(gid)).arg(info.epoch));
    subscribe(account, group);
    co_return true;
  }
  co_return _ignore(QStringLiteral("welcome matches no accepted invite"));
}

// Renews a group object in place, so those who hold the pointer see the new membership. The change
// and its save run under the group's lock; the note, the dropped invitation and the subscription
// follow only if the save succeeded.
QCoro::Task<void> GroupMessenger::_rejoin(AccountPtr account, GroupPtr group, QByteArray state,
                                          GroupInfo info, QString inviteId, QString from) {
  const std::int64_t now = clock_.nowSeconds();
  // Captures by value, because the lock may run it later. _locked keeps the closure in its own
  // frame until the work is done, which the coroutine needs to reach its captures.
  std::function<QCoro::Task<void>()> rejoin = [this, account, group, state, info,
                                               now]() -> QCoro::Task<void> {
    // Taken under the lock, so it holds what the jobs queued earlier left behind, not the state at
    // the time of the call.
    const Membership before = Membership::of(*group);
    group->mls = state;
    // Must match the 0 passed to saveGroup below, or memory and the stored row would disagree
    // about the queue position.
    group->seq = 0;
    group->status = models::GroupStatus::active;
    group->joinEpoch = info.epoch;
    group->applyInfo(info);
    group->prevAdmins.clear();
    group->keyUpdatedAt = now;
    group->sentSinceUpdate = 0;
    group->leaveSentAt = 0;
    group->deletePending.reset();
    group->pendingWelcome.reset();
    group->proposals.clear();
    group->invites.clear();
    group->welcomeFwds.clear();
    std::exception_ptr failure;
    try {
      // The row gets the same empty prevAdmins and active status as the group in memory.
      const GroupRowChange fresh{.prevAdmins = models::OrderedSet<QString>(),
                                 .status = models::GroupStatus::active};
      co_await state_.saveGroup(account, group, state, 0, fresh);
    } catch (...) {
      failure = std::current_exception();
    }
    if (failure) {
      // The caller gets the failure only after the old membership is back. The invitation is not
      // dropped in that case.
      before.restore(*group);
      std::rethrow_exception(failure);
    }
    _forget(*group);
  };
  co_await _locked(group, std::move(rejoin));
  co_await _noteJoined(account, group, info.epoch);
  _dropInvite(*account, inviteId, from);
  relayLog(QStringLiteral("rejoined group %1 epoch=%2").arg(logSid(group->gid)).arg(info.epoch));
  subscribe(account, group);
  _changed(*group);
}

// Decides who delivers the Welcome of an addition that this member committed. It goes to the own
// invite with that proposal, else into welcomeFwds while the proposer is still a member, else to a
// new own invite if the added member is a connected friend. If none of these fits, a note in the
// thread says so.
QCoro::Task<void> GroupMessenger::_takeWelcome(AccountPtr account, GroupPtr group, GroupInfo info) {
  if (!group->pendingWelcome) co_return;
  // Taken out at once, before any await, so a second call finds nothing and cannot handle the same
  // Welcome twice.
  const models::AddedWelcome added = *std::exchange(group->pendingWelcome, std::nullopt);
  auto invite = std::ranges::find_if(group->invites, [&](const models::MemberInvite& candidate) {
    return candidate.proposalId == added.proposalId;
  });
  if (invite == group->invites.end()) {
    const bool proposerStays = std::ranges::any_of(
        info.members, [&](const GroupMember& member) { return member.sid == added.proposer; });
    if (proposerStays) {
      group->welcomeFwds.append(added);
      co_return;
    }
    if (!_connectedFriend(*account, added.sid)) {
      const QString note = t(QStringLiteral("{p0} 已加入群，但邀请人已退群，没人能把入群信息发给他"),
                             {{QStringLiteral("p0"), state_.memberName(account, group, added.sid)}});
      const QList<QString> mentions{added.sid};
      co_await state_.addGroupNote(account, group, note, QStringLiteral("unwelcomed-") + added.proposalId,
                                   mentions);
      co_return;
    }
    // Takes over from the proposer who is gone: with an invite of its own, the Welcome is stored
    // the same way as for a member invited here.
    group->invites.append(models::MemberInvite{.id = uuidV7(clock_.nowMs()),
                                               .sid = added.sid,
                                               .at = clock_.nowSeconds(),
                                               .proposalId = added.proposalId});
    invite = std::prev(group->invites.end());
  }
  // Nothing is sent here; the Welcome is stored with the invite and saved.
  invite->welcome = _payload(welcomeKind, {.gid_raw = info.gid_raw, .welcome = added.welcome});
  co_await state_.flush();
}

// Takes a Welcome that the committer passes on to the inviting member. True means it was stored;
// the delivery to the added member follows in a separate task.
QCoro::Task<bool> GroupMessenger::_onWelcomeFwd(AccountPtr account, GroupPtr group, QString sender,
                                                QByteArray payload) {
  const GroupPayload forwarded =
      decodeGroupPayload({.kind = QStringLiteral("group_welcome_fwd"), .data = payload});
  // Proposal, added SID and committer must all match, and an invite that already has a Welcome is
  // not matched, so a repeated forward changes nothing.
  const auto invite = std::ranges::find_if(group->invites, [&](const models::MemberInvite& candidate) {
    return candidate.proposalId == forwarded.proposal_id && candidate.sid == forwarded.sid &&
           candidate.committer == sender && !candidate.welcome;
  });
  if (invite == group->invites.end())
    co_return _ignore(QStringLiteral("welcome not from the committer of an own invite"));
  auto reading = groupInfo({.state = group->mls});
  const GroupInfo info = co_await std::move(reading);
  const QString key = _inviteKey(invite->id, invite->sid);
  models::MemberInvite* taken = _memberInvite(*group, key);
  if (!taken) co_return _ignore(QStringLiteral("welcome not from the committer of an own invite"));
  // The raw gid comes from the own group state, not from the forwarded message.
  taken->welcome = _payload(welcomeKind, {.gid_raw = info.gid_raw, .welcome = forwarded.welcome});
  state_.markDirty();
  // Saves first and sends after that, so the Welcome is stored before it goes out. The task gets
  // the key instead of a pointer, as the invites may change before it runs.
  _spawn(QStringLiteral("forward welcome"), [this, account, group, key]() -> QCoro::Task<void> {
    co_await state_.flush();
    co_await _sendInviteWelcome(account, group, key);
  });
  co_return true;
}

QCoro::Task<void> GroupMessenger::_noteJoined(AccountPtr account, GroupPtr group, std::int64_t epoch) {
  const QString note = t(QStringLiteral("你加入了群"));
  // The epoch keeps the notes of separate joins apart, such as "joined-4" and, after a rejoin,
  // "joined-9".
  const QString id = QStringLiteral("joined-%1").arg(epoch);
  co_await state_.addGroupNote(account, group, note, id, QList<QString>());
}

// Throws instead of returning null, so accept and decline stop before they send anything.
FriendPtr GroupMessenger::_friend(const models::SubAccount& account, const QString& sid) const {
  for (const FriendPtr& contact : account.friends) {
    if (contact->sid == sid) return contact;
  }
  throw StateError(t(QStringLiteral("邀请人已不是好友")));
}

// Looks at connected friends only and returns null without a match, which _takeWelcome treats as
// an ordinary case.
FriendPtr GroupMessenger::_connectedFriend(const models::SubAccount& account, const QString& sid) const {
  for (const FriendPtr& contact : account.connectedFriends()) {
    if (contact->sid == sid) return contact;
  }
  return nullptr;
}

void GroupMessenger::_dropInvite(models::SubAccount& account, const QString& inviteId, const QString& from) {
  for (GroupInvite& invite : account.groupInvites) {
    if (invite.id != inviteId || invite.from != from) continue;
    // Wiped before the entry goes, since removing it from the list would free the memory without
    // overwriting the secret.
    if (invite.kpState) models::wipeKey(&*invite.kpState);
    invite.kpState.reset();
    invite.keyPackage.reset();
  }
  account.groupInvites.removeIf(
      [&](const GroupInvite& invite) { return invite.id == inviteId && invite.from == from; });
}

// The pointer is good only until groupInvites changes, so callers look the invitation up again
// after a co_await.
GroupInvite* GroupMessenger::_receivedInvite(models::SubAccount& account, const QString& inviteId,
                                             const QString& from) {
  for (GroupInvite& invite : account.groupInvites) {
    if (invite.id == inviteId && invite.from == from) return &invite;
  }
  return nullptr;
}

}  // namespace velaro::app::messaging
