#pragma once

#include <qcoro/qcorotask.h>

#include <memory>

#include "bindings/messaging_records.h"
#include "models/accounts.h"

// The moments of the sub-accounts and the friends' profile feeds, as the
// application state loads them and hands them what friends send. Owned by
// AppState for the life of the process, main thread only.
namespace velaro::app::moments {

using AccountPtr = std::shared_ptr<models::SubAccount>;
using FriendPtr = std::shared_ptr<models::Friend>;

class FeedService {
 public:
  virtual ~FeedService() = default;
  virtual QCoro::Task<bool> onRequest(AccountPtr account, FriendPtr contact, Inbound inner) = 0;
  virtual QCoro::Task<bool> onFeed(AccountPtr account, FriendPtr contact, Inbound inner) = 0;
  // Reads the cached friend feeds; logs and swallows failures.
  virtual QCoro::Task<void> load(AccountPtr account) = 0;
};

// Until the profile feeds exist: requests and feeds count as handled,
// nothing is loaded.
class NoFeedService final : public FeedService {
 public:
  QCoro::Task<bool> onRequest(AccountPtr account, FriendPtr contact, Inbound inner) override;
  QCoro::Task<bool> onFeed(AccountPtr account, FriendPtr contact, Inbound inner) override;
  QCoro::Task<void> load(AccountPtr account) override;
};

}  // namespace velaro::app::moments
