#pragma once

#include <qcoro/qcorotask.h>

#include "services/messaging/messaging_app_state.h"

// Referrals and contact copy: telling a carded friend who will contact them,
// recording such announcements, and copying the contact list between two
// own accounts in numbered parts.
namespace velaro::app::messaging {

class DirectMessaging;

class Referrals {
 public:
  static constexpr qsizetype contactsPerPart = 150;

  explicit Referrals(DirectMessaging& engine) : engine_(engine) {}

  QCoro::Task<void> refer(AccountPtr account, CardInfo card, FriendPtr receiver);
  bool deliverReferral(SubAccount& account, const Inbound& inner);
  QCoro::Task<int> copyContactsTo(AccountPtr account, FriendPtr target);
  bool deliverContactCopy(AccountPtr account, const Friend& sender, const Inbound& inner);

 private:
  DirectMessaging& engine_;
};

}  // namespace velaro::app::messaging
