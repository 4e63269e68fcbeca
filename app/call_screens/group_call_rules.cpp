/*
 * Works out what a group or room call page shows from the call snapshot and the app state,
 * changing neither. A call with a group ID is looked up under the account that is in it; one
 * without is a room call and draws on that account's friends. groupCallRoster folds the raw
 * invitations into one entry per person, and inviteState then judges such an entry against the
 * declines and the present time.
 */
#include "call_screens/group_call_rules.h"

#include <algorithm>

#include "call_screens/call_parties.h"
#include "l10n/localisation.h"
#include "state/groups/group_state.h"

namespace velaro::app::calls {
namespace {

// Searches only the account the call runs on, as several accounts of this device may be in the
// same group. holder is written only on a match and otherwise keeps its value.
GroupPtr groupCallGroup(const AppState& state, const GroupCallInfo& call, AccountPtr* holder = nullptr) {
  if (!call.groupId) return nullptr;
  for (const MasterPtr& identity : state.masters()) {
    for (const AccountPtr& account : identity->subs) {
      if (account->sid() != call.accountSid) continue;
      for (const GroupPtr& group : account->groups) {
        if (group->gid != *call.groupId) continue;
        if (holder) *holder = account;
        return group;
      }
    }
  }
  return nullptr;
}

}  // namespace

QString groupCallPlace(const AppState& state, const GroupCallInfo& call) {
  if (!call.groupId) return t(QStringLiteral("多人通话"));
  const GroupPtr group = groupCallGroup(state, call);
  return group ? group->name : QString();
}

QString groupCallName(const AppState& state, const GroupCallInfo& call, const std::optional<QString>& sid) {
  if (!sid) return QStringLiteral("…");
  if (!call.groupId) {
    if (const FriendPtr contact = callPeer(state, call.accountSid, *sid)) return contact->displayName(*sid);
  } else {
    AccountPtr account;
    if (const GroupPtr group = groupCallGroup(state, call, &account)) {
      return state.groupState().memberName(account, group, *sid);
    }
  }
  // Reached when the friend, or the group itself, is not found in the state.
  return sid->left(6);
}

QString groupCallTitle(const GroupCallInfo& call, const QString& place, const QString& inviterName) {
  const QString kind = call.video ? t(QStringLiteral("视频通话")) : t(QStringLiteral("语音通话"));
  switch (call.phase) {
    case GroupCallPhase::ringing:
      return t(call.groupId ? QStringLiteral("{p0} 邀请你加入群{p1}") : QStringLiteral("{p0} 邀请你加入多人{p1}"),
               {{QStringLiteral("p0"), inviterName}, {QStringLiteral("p1"), kind}});
    case GroupCallPhase::joining:
      return t(QStringLiteral("正在连接…"));
    case GroupCallPhase::active:
      // members leaves out the user, so three members read as 4.
      return place + QStringLiteral(" · ") + QString::number(call.members.size() + 1);
    case GroupCallPhase::ended:
      return call.endText ? *call.endText : t(QStringLiteral("通话已结束"));
  }
  return {};
}

QStringList groupCallJoined(const GroupCallInfo& call) {
  QStringList joined;
  for (const GroupCallMember& member : call.members) {
    // A member whose SID is not known yet is left out here, though groupCallTitle counts it.
    if (member.sid) joined.append(*member.sid);
  }
  return joined;
}

QStringList groupCallCandidates(const AppState& state, const GroupCallInfo& call) {
  const QStringList inCall = groupCallJoined(call);
  const auto open = [&](const QString& sid) {
    return sid != call.accountSid && !inCall.contains(sid) && !state.isLocalAccount(sid);
  };
  QStringList candidates;
  if (!call.groupId) {
    const AccountPtr account = callAccount(state, call.accountSid);
    if (!account) return {};
    for (const FriendPtr& contact : account->connectedFriends()) {
      if (!contact->demo && open(contact->sid)) candidates.append(contact->sid);
    }
    return candidates;
  }
  const GroupPtr group = groupCallGroup(state, call);
  if (!group) return {};
  for (const auto& member : group->members) {
    if (open(member.sid)) candidates.append(member.sid);
  }
  return candidates;
}

GroupCallRoster groupCallRoster(const GroupCallInfo& call, const std::function<bool(const QString&)>& isLocalAccount) {
  GroupCallRoster roster{.joined = groupCallJoined(call), .invited = {}, .mine = {}};
  for (const GroupCallInvite& invite : call.invites) {
    if (invite.sid == call.accountSid || roster.joined.contains(invite.sid) || isLocalAccount(invite.sid)) continue;
    auto kept = std::ranges::find(roster.invited, invite.sid, &GroupCallInvited::sid);
    // An older invitation is passed over whatever the list order; of two with the same time, the
    // later in the list wins.
    if (kept != roster.invited.end() && invite.atMs < kept->atMs) continue;
    if (kept == roster.invited.end()) {
      roster.invited.append({.sid = invite.sid, .atMs = invite.atMs});
    } else {
      kept->atMs = invite.atMs;
    }
    // mine follows the invitation that was kept: if this account rang someone at 1000 and another
    // member did at 2000, the SID leaves mine.
    if (invite.by == call.accountSid) {
      roster.mine.insert(invite.sid);
    } else {
      roster.mine.remove(invite.sid);
    }
  }
  std::ranges::stable_sort(roster.invited, std::greater{}, &GroupCallInvited::atMs);
  return roster;
}

InviteState inviteState(const GroupCallRoster& roster, const GroupCallInvited& invite,
                        const QMap<QString, std::int64_t>& declined, qint64 nowMs) {
  if (!roster.mine.contains(invite.sid)) return InviteState::waiting;
  // Only a decline at or after this invitation counts, so ringing again at 5000 clears one made at
  // 4000. The default of -1 stands for no decline and lies below any real time.
  if (declined.value(invite.sid, -1) >= invite.atMs) return InviteState::refused;
  // An invitation made at 100,000 still rings at 159,999 and is waiting from 160,000 on.
  return nowMs - invite.atMs < kGroupInviteRingMs ? InviteState::ringing : InviteState::waiting;
}

}  // namespace velaro::app::calls
