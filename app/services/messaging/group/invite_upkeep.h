#pragma once

#include <QString>
#include <QStringList>
#include <cstdint>

#include "models/groups.h"

// How long invitations and member invites are kept, which of them still
// count as pending, and which proposals have run out.
namespace velaro::app::messaging {

inline constexpr std::int64_t receivedInviteKeep = 2'419'200;  // four weeks
inline constexpr std::int64_t unproposedInviteKeep = 1'209'600;
inline constexpr std::int64_t proposedInviteGrace = 604'800;  // after the proposal's expiry

// A received invitation old enough to drop (with its key package secret).
bool receivedInviteStale(const models::GroupInvite& invite, std::int64_t now);

// The last second an inviter keeps an invite that holds no Welcome.
std::int64_t inviterKeepsUntil(const models::MemberInvite& invite);
bool memberInviteStale(const models::MemberInvite& invite, std::int64_t now);

// An invite that blocks a new invitation of its SID: its Welcome or
// committer is known, or its proposal is still open.
bool invitePending(const models::Group& group, const models::MemberInvite& invite, std::int64_t now);

// An accepted member invitation whose add proposal is still to be raised.
bool inviteNeedsProposal(const models::Group& group, const models::MemberInvite& invite);

// Open proposals whose expiry has come, in the group's order.
QStringList expiredProposals(const models::Group& group, std::int64_t now);

}  // namespace velaro::app::messaging
