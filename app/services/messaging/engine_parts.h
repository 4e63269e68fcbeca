#pragma once

#include <nlohmann/json.hpp>
#include <qcoro/qcorotask.h>

#include <QString>

#include "models/accounts.h"

// The parts of the messaging engine that its connections hand work to:
// receiving inbox items, the own key bundle, maintenance and the groups.
namespace velaro::app {

using Frame = nlohmann::json;

class InboxHandler {
 public:
  virtual ~InboxHandler() = default;
  // Handles one "msg" frame; it acknowledges the item once its effect is saved.
  virtual QCoro::Task<void> handle(Frame frame) = 0;
  // Saves and sends the acknowledgements still waiting.
  virtual QCoro::Task<void> flushAcks() = 0;
};

class BundleKeeper {
 public:
  virtual ~BundleKeeper() = default;
  // Puts the sub-account's own bundle on the relay.
  virtual QCoro::Task<void> upload(std::shared_ptr<models::SubAccount> account) = 0;
  // Whether the relay's bundle for the SID is the one this device made.
  virtual bool isOwn(const models::SubAccount& account, const nlohmann::ordered_json& bundle) const = 0;
  // Throws when a bundle that is not ours fails verification.
  virtual QCoro::Task<void> verify(QString sid, nlohmann::ordered_json bundle) = 0;
};

class MessagingMaintenance {
 public:
  virtual ~MessagingMaintenance() = default;
  virtual QCoro::Task<void> maintain(std::shared_ptr<models::SubAccount> account) = 0;
  // Every open sub-account of every online identity.
  virtual QCoro::Task<void> maintainAll() = 0;
  // Stops the friend-refresh retry of the sub-account.
  virtual void cancelRefreshRetry(const models::SubAccount& account) = 0;
};

class GroupEngine {
 public:
  virtual ~GroupEngine() = default;
  // The group queue seq to resume after; 0 for an unknown group.
  virtual qint64 since(const QString& identityId, const QString& gid) const = 0;
  virtual void handleFrame(const QString& identityId, const Frame& frame) = 0;
  // Subscribes the sub-account's active groups on its identity's socket.
  virtual QCoro::Task<void> resume(std::shared_ptr<models::SubAccount> account) = 0;
  // Forgets the subscriptions of the sub-account's groups (and sends group_unsub).
  virtual void unsubscribe(const models::SubAccount& account) = 0;
  virtual void offlineIdentity(const QString& identityId) = 0;
  virtual void closeIdentity(const QString& identityId) = 0;
};

// Where the engine's parts are; each must outlive the engine.
struct EngineParts {
  InboxHandler& inbox;
  BundleKeeper& bundles;
  MessagingMaintenance& maintenance;
  GroupEngine& groups;
};

}  // namespace velaro::app
