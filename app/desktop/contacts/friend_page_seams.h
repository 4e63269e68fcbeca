#pragma once

#include <qcoro/qcorotask.h>

#include <QString>

#include "reports/reporters.h"
#include "state/app_state.h"

// What the friend page hands to screens not built yet.
namespace velaro::app {

// Opens the dialog that picks the avatar shown for a friend.
class FriendAvatarEditor {
 public:
  virtual ~FriendAvatarEditor() = default;
  virtual void editAvatar(AccountPtr account, FriendPtr contact) = 0;
};

// Until the avatar dialog exists: no dialog opens.
class NoFriendAvatarEditor final : public FriendAvatarEditor {
 public:
  void editAvatar(AccountPtr account, FriendPtr contact) override;
};

}  // namespace velaro::app
