#pragma once

#include <QList>
#include <QStringList>

#include "state/app_state.h"

// Opens the call page of a group or room call, which then starts, joins or
// rings through the group call service.
namespace velaro::app {

class GroupCallLauncher {
 public:
  virtual ~GroupCallLauncher() = default;
  // The group's call that rings the picked members.
  virtual void openGroup(calls::GroupCallService& service, AccountPtr account, GroupPtr group, QStringList ring,
                         bool video) = 0;
  // The group's running call, joined.
  virtual void joinGroup(calls::GroupCallService& service, AccountPtr account, GroupPtr group) = 0;
  // A room call with the friends, in the order given.
  virtual void openRoom(calls::GroupCallService& service, AccountPtr account, QList<FriendPtr> friends,
                        bool video) = 0;
};

}  // namespace velaro::app
