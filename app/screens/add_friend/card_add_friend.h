#pragma once

#include <QString>
#include <optional>

#include "invites/invite_link.h"
#include "screens/home/home_model.h"
#include "state/app_state.h"

namespace velaro::app {

// What a contact card hands to the add-friend pane it opens: the invite's
// text, and the card's username when the invite carries one unsigned.
struct CardInvite {
  QString link;
  std::optional<QString> cardUsername;
};

// Carries a card's invite to the add-friend pane: the home opens the pane
// under ("new", 1) and the pane made for that opening finds the invite
// (also when the home's page is made again for the same opening). A pane
// opened in any other way finds none. UI thread only.
class CardAddFriend {
 public:
  void open(HomeModel& home, const AccountPtr& account, const invites::InviteLink& link);
  // For the page the home shows now, when the card opened it for this account.
  std::optional<CardInvite> inviteFor(const HomeModel& home, const AccountPtr& account) const;

 private:
  std::optional<CardInvite> pending_;
  QString accountUid_;
  int serial_ = -1;
};

}  // namespace velaro::app
