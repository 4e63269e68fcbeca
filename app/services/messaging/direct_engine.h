#pragma once

#include <memory>

#include "services/messaging/connection_links.h"
#include "services/messaging/direct_messaging.h"
#include "services/messaging/engine_parts.h"
#include "services/messaging/group/group_links.h"
#include "services/messaging/messenger.h"

// Wires the 1:1 side into the Messenger: the parts the connections hand work
// to (inbox items, the own bundle, maintenance), the links the 1:1 side uses
// back (acks, subscriptions, marks) and those the group engine uses (relay
// client, sockets, 1:1 system sends). Owned next to the Messenger by the
// application state, main thread only. The Messenger is made with parts()
// first; attach() then builds the 1:1 side on its relay client. Items that
// arrive before attach() stay on the relay.
namespace velaro::app::messaging {

class DirectEngine final : public velaro::app::InboxHandler, public BundleKeeper, public MessagingMaintenance,
                           public ConnectionLinks, public GroupLinks {
 public:
  DirectEngine() = default;
  DirectEngine(const DirectEngine&) = delete;
  DirectEngine& operator=(const DirectEngine&) = delete;

  EngineParts parts(GroupEngine& groupQueues) { return {*this, *this, *this, groupQueues}; }
  void attach(Messenger& messenger, MessagingAppState& state, Clock& clock, GroupSystemInbox& groups);

  DirectMessaging& engine() { return *engine_; }

  // The connections' inbox receiver
  QCoro::Task<void> handle(Frame frame) override;
  QCoro::Task<void> flushAcks() override;
  // BundleKeeper
  QCoro::Task<void> upload(std::shared_ptr<models::SubAccount> account) override;
  bool isOwn(const models::SubAccount& account, const nlohmann::ordered_json& bundle) const override;
  QCoro::Task<void> verify(QString sid, nlohmann::ordered_json bundle) override;
  // MessagingMaintenance
  QCoro::Task<void> maintain(std::shared_ptr<models::SubAccount> account) override;
  QCoro::Task<void> maintainAll() override;
  void cancelRefreshRetry(const models::SubAccount& account) override;
  // ConnectionLinks
  bool offlineIdentity(const models::MasterAccount& identity) const override;
  void subscribe(models::SubAccount& account) override;
  void startMaintainTimer() override;
  void markInUseElsewhere(models::SubAccount& account) override;
  bool ack(const QString& identityId, const QString& sid, const QList<QString>& ids) override;
  // GroupLinks (valid once attached)
  RelayClient& relayClient() override;
  RelaySocket* groupLinkOf(const QString& identityId) const override;
  bool isOffline(const QString& identityId) const override;
  QCoro::Task<QString> sendSystemByMk(AccountPtr account, FriendPtr contact, QString kind,
                                      QByteArray payload) override;

 private:
  Messenger* messenger_ = nullptr;
  std::unique_ptr<DirectMessaging> engine_;
};

}  // namespace velaro::app::messaging
