#pragma once

#include <qcoro/qcorotask.h>

#include "services/messaging/messaging_app_state.h"

// Friend traffic by inner kind, once the item was opened with a key of one
// friend: key traffic is applied here, chat goes to the application state,
// calls, moments, feeds and group kinds to their engines, profile, referral
// and contact-copy traffic to their handlers.
namespace velaro::app::messaging {

class DirectMessaging;

// The refusal of an item: logged, and the dispatch answers false.
bool ignoreItem(const QString& reason);

class FriendDispatch {
 public:
  explicit FriendDispatch(DirectMessaging& engine) : engine_(engine) {}

  // Opened with one of our FKs for the friend.
  QCoro::Task<bool> viaFriendFk(AccountPtr account, FriendPtr contact, Inbound inner);
  // Opened with one of our one-time keys; key traffic is refused.
  QCoro::Task<bool> viaMk(AccountPtr account, FriendPtr contact, Inbound inner);

  QCoro::Task<bool> deliverChat(AccountPtr account, FriendPtr contact, Inbound inner);
  bool deliverCall(AccountPtr account, FriendPtr contact, const Inbound& inner);
  QCoro::Task<bool> deliverMoment(AccountPtr account, FriendPtr contact, Inbound inner);
  QCoro::Task<bool> deliverFeed(AccountPtr account, FriendPtr contact, Inbound inner);

 private:
  bool acceptKeybook(Friend& contact, const SubAccount& account, const Inbound& inner);
  bool acceptFkUpdate(Friend& contact, const SubAccount& account, const Inbound& inner);
  QCoro::Task<bool> deliverProfileFamily(AccountPtr account, FriendPtr contact, Inbound inner);

  DirectMessaging& engine_;
};

}  // namespace velaro::app::messaging
