#include "screens/add_friend/card_add_friend.h"

namespace velaro::app {

void CardAddFriend::open(HomeModel& home, const AccountPtr& account, const invites::InviteLink& link) {
  pending_ = CardInvite{.link = link.toUri(), .cardUsername = link.us ? std::nullopt : link.u};
  accountUid_ = account->keys.uid;
  // The pane is made while the home opens it, so the serial is that of the
  // opening to come.
  serial_ = home.pageSerial() + 1;
  home.open({QStringLiteral("new"), QStringLiteral("1")});
}

std::optional<CardInvite> CardAddFriend::inviteFor(const HomeModel& home, const AccountPtr& account) const {
  if (home.pageSerial() != serial_ || !account || account->keys.uid != accountUid_) return std::nullopt;
  return pending_;
}

}  // namespace velaro::app
