#pragma once

#include <QList>
#include <QString>
#include <optional>

#include "models/accounts.h"

// The rows of the friend-request lists, received and sent, as every
// presentation shows them.
namespace velaro::app {

enum class RequestKind { received, sent };

struct RequestItem {
  std::optional<models::FriendRequest> request;  // none for a sent item
  QString sid;
  QString name;
  QString text;
  models::Time time{};
  bool expired = false;

  // Named as the friend of that SID is (our note, its nickname) when there
  // is one, else by its username, else "未知用户".
  static RequestItem received(const models::FriendRequest& request, const models::Friend* contact = nullptr);
  // Named as the friend of that SID is when there is one, else by the peer
  // name given when it was sent, else "未知用户"; its text is our note, else
  // the greeting.
  static RequestItem sent(const models::PendingRequest& pending, const models::Friend* contact, models::Time now);

  RequestKind kind() const { return request ? RequestKind::received : RequestKind::sent; }
  // Tells the item apart from the others of its account.
  QString key() const;
};

// The received requests and the sent ones (key renewals are none), newest first.
QList<RequestItem> requestItems(const models::SubAccount& account, models::Time now);
// The only answer a sent item gives to a click: whether it still waits.
QString sentRequestNotice(const RequestItem& item);

}  // namespace velaro::app
