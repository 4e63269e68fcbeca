#pragma once

#include "services/messaging/engine_parts.h"

// Engine parts that do nothing, for tests of the connections and of
// messaging without bundles, maintenance or groups.
namespace velaro::app {

// Uploads nothing and takes every bundle for our own.
class NoBundleKeeper final : public BundleKeeper {
 public:
  QCoro::Task<void> upload(std::shared_ptr<models::SubAccount> account) override;
  bool isOwn(const models::SubAccount& account, const nlohmann::ordered_json& bundle) const override;
  QCoro::Task<void> verify(QString sid, nlohmann::ordered_json bundle) override;
};

class NoMaintenance final : public MessagingMaintenance {
 public:
  QCoro::Task<void> maintain(std::shared_ptr<models::SubAccount> account) override;
  QCoro::Task<void> maintainAll() override;
  void cancelRefreshRetry(const models::SubAccount& account) override;
};

// No groups: nothing to subscribe, every group frame dropped.
class NoGroupQueues final : public GroupEngine {
 public:
  qint64 since(const QString& identityId, const QString& gid) const override;
  void handleFrame(const QString& identityId, const Frame& frame) override;
  QCoro::Task<void> resume(std::shared_ptr<models::SubAccount> account) override;
  void unsubscribe(const models::SubAccount& account) override;
  void offlineIdentity(const QString& identityId) override;
  void closeIdentity(const QString& identityId) override;
};

}  // namespace velaro::app
