#pragma once

#include <qcoro/qcorotask.h>

#include <QString>

#include "state/app_state.h"

// What the friend page hands to screens not built yet.
namespace velaro::app {

// Prepares the report mail about a user; true when the user also chose to
// block them.
class UserReporter {
 public:
  virtual ~UserReporter() = default;
  virtual QCoro::Task<bool> reportUser(AccountPtr account, QString name, QString sid) = 0;
};

// Until the report screen exists: nothing is reported, nobody blocked.
class NoUserReporter final : public UserReporter {
 public:
  QCoro::Task<bool> reportUser(AccountPtr account, QString name, QString sid) override;
};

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
