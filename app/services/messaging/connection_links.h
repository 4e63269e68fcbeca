#pragma once

#include <QList>
#include <QString>

#include "models/accounts.h"

// What 1:1 messaging asks of the connection layer: which identities are on
// line, subscribing a registered account, acknowledging items on the
// identity's socket, and the in-use-elsewhere mark.
namespace velaro::app::messaging {

class ConnectionLinks {
 public:
  virtual ~ConnectionLinks() = default;
  virtual bool offlineIdentity(const models::MasterAccount& identity) const = 0;
  virtual void subscribe(models::SubAccount& account) = 0;
  virtual void startMaintainTimer() = 0;
  virtual void markInUseElsewhere(models::SubAccount& account) = 0;
  // False when the identity has no socket: the acknowledgements are lost and
  // the items come again.
  virtual bool ack(const QString& identityId, const QString& sid, const QList<QString>& ids) = 0;
};

}  // namespace velaro::app::messaging
