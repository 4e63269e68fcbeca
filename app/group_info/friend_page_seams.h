#pragma once

#include <qcoro/qcorotask.h>

#include <QString>

#include "reports/reporters.h"
#include "state/app_state.h"

// What the friend page hands to the window.
namespace velaro::app {

// Opens the dialog that picks the avatar shown for a friend.
class FriendAvatarEditor {
 public:
  virtual ~FriendAvatarEditor() = default;
  virtual void editAvatar(AccountPtr account, FriendPtr contact) = 0;
};

}  // namespace velaro::app
