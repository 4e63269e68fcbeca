/*
 * Reduces a sub-account's friend requests to what the contacts column needs, working on the passed
 * account without keeping state.
 */
#include "screens/contacts/request_summary.h"

#include <algorithm>

#include "l10n/localisation.h"

namespace velaro::app {

RequestStrip requestStrip(const models::SubAccount& account, std::int64_t nowSeconds) {
  // Renewals and expired entries don't count: an account with nothing else gives shown = false and
  // received = 0.
  const bool waiting = std::ranges::any_of(account.pending, [&](const auto& entry) {
    const models::PendingRequest& sent = entry.second;
    return !sent.renew && !sent.expiredAt(nowSeconds);
  });
  return {.shown = !account.requests.isEmpty() || waiting, .received = account.requests.size()};
}

std::optional<QString> recoveryName(const models::SubAccount& account, const models::FriendRequest& request) {
  for (const auto& contact : account.friends) {
    if (contact->sid == request.sid && !contact->demo) return contact->displayName(t(QStringLiteral("未知用户")));
  }
  return std::nullopt;
}

}  // namespace velaro::app
