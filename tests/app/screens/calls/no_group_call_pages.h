#pragma once

#include "call_screens/group_call_launcher.h"

namespace velaro::app::testing {

// A stand-in for the call pages, for tests of the picker before a group
// call: no call page ever opens.
class NoGroupCallPages final : public GroupCallLauncher {
 public:
  void openGroup(calls::GroupCallService&, AccountPtr, GroupPtr, QStringList, bool) override {}
  void joinGroup(calls::GroupCallService&, AccountPtr, GroupPtr) override {}
  void openRoom(calls::GroupCallService&, AccountPtr, QList<FriendPtr>, bool) override {}
};

}  // namespace velaro::app::testing
