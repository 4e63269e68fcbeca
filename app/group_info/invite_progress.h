#pragma once

#include <QString>
#include <cstdint>

#include "models/groups.h"

// Where an invitation of a friend into an existing group stands.
namespace velaro::app {

struct InviteProgress {
  QString text;
  // The invitation still goes on: it cannot be sent again.
  bool underWay = false;
};

// The invitation seen at now (Unix seconds).
InviteProgress inviteProgress(const models::Group& group, const models::MemberInvite& invite, std::int64_t now);

// The last invitation of that SID into the group; none when never invited.
const models::MemberInvite* latestInvite(const models::Group& group, const QString& sid);

}  // namespace velaro::app
