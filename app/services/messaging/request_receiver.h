#pragma once

#include <qcoro/qcorotask.h>

#include <QString>

#include "services/messaging/messaging_app_state.h"

// Items that cannot be tied to a friend by their key: friend requests and
// renewals sealed to our EK, and acceptances sealed to the FK of one of our
// requests. Decides whether a request is filed, accepted at once or refused,
// and turns an accepted request of ours into a friend.
namespace velaro::app::messaging {

class DirectMessaging;

class RequestReceiver {
 public:
  explicit RequestReceiver(DirectMessaging& engine) : engine_(engine) {}

  QCoro::Task<bool> onEkItem(AccountPtr account, Inbound inner, QString envelopeId);
  QCoro::Task<bool> onAcceptance(AccountPtr account, QString pendingSid, Inbound inner, QString envelopeId);

 private:
  QCoro::Task<bool> onRenewal(AccountPtr account, models::FriendRequest request);
  QCoro::Task<bool> onRequest(AccountPtr account, models::FriendRequest request);
  QCoro::Task<void> acceptCrossing(AccountPtr account, models::FriendRequest request);

  DirectMessaging& engine_;
};

}  // namespace velaro::app::messaging
