#pragma once

#include <qcoro/qcorotask.h>

#include <QString>
#include <cstdint>
#include <map>

#include "runtime/clock.h"
#include "services/messaging/messaging_app_state.h"

// Keeping each open sub-account healthy: key rotation, keybook refills,
// expiry of requests and previous keys, profile sending, and the daily,
// paced re-read of every friend's bundle that notices a new device.
namespace velaro::app::messaging {

class DirectMessaging;

class Maintenance {
 public:
  static constexpr std::int64_t defaultMinGap = 600;

  explicit Maintenance(DirectMessaging& engine) : engine_(engine) {}

  QCoro::Task<void> maintainAll(std::int64_t minGap = defaultMinGap);
  QCoro::Task<void> maintain(AccountPtr account);
  QCoro::Task<void> refreshFriends(AccountPtr account);
  QCoro::Task<void> refreshFriend(AccountPtr account, FriendPtr contact);
  void cancelRefreshRetry(const SubAccount& account) { refreshRetries_.erase(account.keys.uid); }

 private:
  QCoro::Task<bool> paceRefresh();
  void retryRefresh(AccountPtr account);
  QCoro::Task<void> maintainFriend(AccountPtr account, FriendPtr contact, std::int64_t now);

  DirectMessaging& engine_;
  qint64 refreshSlotMs_ = 0;
  qint64 refreshPausedUntilMs_ = 0;
  std::map<QString, Timer> refreshRetries_;  // by sub-account uid
};

}  // namespace velaro::app::messaging
