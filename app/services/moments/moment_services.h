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

class MomentService {
 public:
  virtual ~MomentService() = default;
  // A received moment key, action or delete; true when the item is done with.
  virtual QCoro::Task<bool> onKey(AccountPtr account, FriendPtr contact, Inbound inner) = 0;
  // Reads the account's moments, unseen marks and notices; logs and skips failures.
  virtual QCoro::Task<void> load(AccountPtr account) = 0;
  // Fetches the content of every moment not fetched yet.
  virtual QCoro::Task<void> refresh(AccountPtr account) = 0;
};

class FeedService {
 public:
  virtual ~FeedService() = default;
  virtual QCoro::Task<bool> onRequest(AccountPtr account, FriendPtr contact, Inbound inner) = 0;
  virtual QCoro::Task<bool> onFeed(AccountPtr account, FriendPtr contact, Inbound inner) = 0;
  // Reads the cached friend feeds; logs and swallows failures.
  virtual QCoro::Task<void> load(AccountPtr account) = 0;
};

// Until the moments feed exists: received items are dropped (as they were
// without a handler), nothing is loaded or fetched.
class NoMomentService final : public MomentService {
 public:
  QCoro::Task<bool> onKey(AccountPtr account, FriendPtr contact, Inbound inner) override;
  QCoro::Task<void> load(AccountPtr account) override;
  QCoro::Task<void> refresh(AccountPtr account) override;
};

class NoFeedService final : public FeedService {
 public:
  QCoro::Task<bool> onRequest(AccountPtr account, FriendPtr contact, Inbound inner) override;
  QCoro::Task<bool> onFeed(AccountPtr account, FriendPtr contact, Inbound inner) override;
  QCoro::Task<void> load(AccountPtr account) override;
};

}  // namespace velaro::app::moments
