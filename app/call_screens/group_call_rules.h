#pragma once

#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <optional>

#include "services/calls/call_types.h"
#include "state/app_state.h"

// What a group or room call page shows for a call snapshot: its title, the
// names of its people, whom it can still ring, and who was rung but has not
// joined.
namespace velaro::app::calls {

// How long an invitation rings before it may be rung again.
inline constexpr qint64 kGroupInviteRingMs = 60'000;

// "多人通话" for a room call, else the group's name (empty when the group is
// not on this device).
QString groupCallPlace(const AppState& state, const GroupCallInfo& call);
// A person of the call by SID: a friend's name in a room call, the member's
// name in a group call, else the SID's first 6 characters; "…" without SID.
QString groupCallName(const AppState& state, const GroupCallInfo& call, const std::optional<QString>& sid);
// By phase: the invitation, connecting, the place and the head count (the
// user included), or the end text.
QString groupCallTitle(const GroupCallInfo& call, const QString& place, const QString& inviterName);

// Whom the call can still ring: a room call's connected friends, a group
// call's members, never someone in the call nor an account of this device.
QStringList groupCallCandidates(const AppState& state, const GroupCallInfo& call);
// The SIDs of the members that have one, in member order.
QStringList groupCallJoined(const GroupCallInfo& call);

struct GroupCallInvited {
  QString sid;
  qint64 atMs = 0;
  bool operator==(const GroupCallInvited&) const = default;
};

// Who was rung and is not in the call, by their latest invitation (newest
// first), and which of those this account rang.
struct GroupCallRoster {
  QStringList joined;
  QList<GroupCallInvited> invited;
  QSet<QString> mine;
};
GroupCallRoster groupCallRoster(const GroupCallInfo& call, const std::function<bool(const QString&)>& isLocalAccount);

enum class InviteState { ringing, refused, waiting };
// Ringing while this account's invitation is under a minute old and not
// declined since; refused once declined at or after it.
InviteState inviteState(const GroupCallRoster& roster, const GroupCallInvited& invite,
                        const QMap<QString, std::int64_t>& declined, qint64 nowMs);

}  // namespace velaro::app::calls
