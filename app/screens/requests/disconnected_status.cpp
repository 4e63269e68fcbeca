/*
 * Derives the short status from the pending request to the friend, falling back on the friend's
 * own flag.
 */
#include "screens/requests/disconnected_status.h"

#include "l10n/localisation.h"

namespace velaro::app {

QString disconnectedStatus(const models::SubAccount& account, const models::Friend& contact, models::Time now) {
  const models::PendingRequest* pending = account.pending.find(contact.sid);
  // A key renewal is no application, so the friend's flag decides then too.
  if (pending && !pending->renew) {
    return pending->expiredAt(models::unixSeconds(now)) ? t(QStringLiteral("已过期")) : t(QStringLiteral("已申请"));
  }
  return contact.reapplied ? t(QStringLiteral("已申请")) : t(QStringLiteral("已断联"));
}

}  // namespace velaro::app
