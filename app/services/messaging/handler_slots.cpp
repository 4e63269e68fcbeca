/*
 * Used where no group engine exists: each system item goes to ignoreItem with that reason.
 */
#include "services/messaging/handler_slots.h"

#include "services/messaging/friend_dispatch.h"

namespace velaro::app::messaging {

QCoro::Task<bool> NoGroupSystemInbox::onSystem(AccountPtr, FriendPtr, Inbound) {
  co_return ignoreItem(QStringLiteral("no group engine"));
}

}  // namespace velaro::app::messaging
