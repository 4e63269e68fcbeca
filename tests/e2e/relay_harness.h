#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "app/support/no_engine_parts.h"
#include "relay_client/qt_http_transport.h"
#include "relay_client/qt_ws_link.h"
#include "relay_process.h"
#include "runtime/virtual_clock.h"
#include "services/messaging/messenger.h"

// The messaging engine's connections against a real sorvani-relay on
// loopback, with the real core. Timers run on a virtual clock that starts at
// the real time (the relay checks signed times); the tests wait for network
// events themselves, never for time.
namespace velaro::app::e2e {

class Identities final : public MessagingState {
 public:
  QList<models::MasterAccount*> identities() const override;
  void notifyListeners() override {}
  void markDirty() override {}
  std::vector<std::unique_ptr<models::MasterAccount>> masters;
};

// Records the items it is given and acknowledges each on its socket.
class AckingInbox final : public InboxHandler {
 public:
  QCoro::Task<void> handle(Frame frame) override;
  QCoro::Task<void> flushAcks() override { co_return; }

  Messenger* messenger = nullptr;
  QString identityId;
  std::vector<std::string> received;  // in arrival order, repeats kept
};

// The real connector, watching its links. A pong answers a ping sent after
// every frame before it, so the relay has read those. A link is being set up
// from its creation until the relay's "ready", its failure or its end: real
// time that the virtual clock must not outrun.
class WatchedConnector final : public WsConnector {
 public:
  explicit WatchedConnector(const RelayEndpoint& endpoint) : real_(endpoint) {}
  std::unique_ptr<WsLink> create(WsLinkEvents events) override;
  int pongs() const { return pongs_; }
  bool settingUp() const { return settingUp_ > 0; }

 private:
  class Link;

  QtWsConnector real_;
  int pongs_ = 0;
  int settingUp_ = 0;
};

class RelayConnectionTest : public ::testing::Test {
 protected:
  void SetUp() override;
  virtual std::vector<std::string> relayArgs() const { return {"--test-faults"}; }

  // A sub-account of a new identity with keys from the core and its bundle on the relay.
  std::shared_ptr<models::SubAccount> registeredAccount(const QString& identityId);
  // An envelope with this id (a new one when empty).
  static nlohmann::ordered_json envelope(QString id = {});
  // Runs the event loop until the condition holds; false after the limit.
  static bool waitFor(const std::function<bool()>& condition, qint64 limitMs = 10'000);
  // Advances the virtual clock in small steps until the condition holds,
  // never while a link is being set up.
  bool advanceUntil(const std::function<bool()>& condition, qint64 limitMs);
  void setFaults(const nlohmann::json& faults);
  void clearRateLimits();
  bool connected() const { return messenger->isConnected(identityId); }

  std::unique_ptr<relay_client::RelayProcess> relay;
  std::unique_ptr<VirtualClock> clock;
  std::unique_ptr<QtHttpTransport> http;
  std::unique_ptr<WatchedConnector> sockets;
  Identities state;
  AckingInbox inbox;
  NoBundleKeeper bundles;
  NoMaintenance maintenance;
  NoGroupQueues groups;
  std::unique_ptr<Messenger> messenger;
  QString identityId = "identity-e2e";
};

}  // namespace velaro::app::e2e
