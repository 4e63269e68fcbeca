#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <vector>

#include "fake_transports.h"
#include "runtime/virtual_clock.h"
#include "services/messaging/messenger.h"
#include "app/support/no_engine_parts.h"
#include "support/log_capture.h"

// The messaging engine against a relay the test plays, in virtual time, with
// the real core signing the logins.
namespace velaro::app::testing {

class FakeMessagingState final : public MessagingState {
 public:
  QList<models::MasterAccount*> identities() const override;
  void notifyListeners() override { ++notified; }
  void markDirty() override { ++dirtied; }

  models::MasterAccount& addIdentity(const QString& id);
  // An open sub-account with device keys for the SID (made by the core).
  std::shared_ptr<models::SubAccount> addAccount(models::MasterAccount& identity, const QString& sid,
                                                 bool withDevice = true);

  std::vector<std::unique_ptr<models::MasterAccount>> masters;
  int notified = 0;
  int dirtied = 0;
};

// Bundles decided by the test: SIDs listed in foreign hold someone else's.
class FakeBundleKeeper final : public BundleKeeper {
 public:
  QCoro::Task<void> upload(std::shared_ptr<models::SubAccount> account) override;
  bool isOwn(const models::SubAccount& account, const nlohmann::ordered_json& bundle) const override;
  QCoro::Task<void> verify(QString sid, nlohmann::ordered_json bundle) override;

  std::set<QString> foreign;
  std::vector<QString> uploads;
};

class RecordingInbox final : public InboxHandler {
 public:
  QCoro::Task<void> handle(Frame frame) override;
  QCoro::Task<void> flushAcks() override;
  std::vector<std::string> handled;
  int flushes = 0;
};

class RecordingMaintenance final : public MessagingMaintenance {
 public:
  QCoro::Task<void> maintain(std::shared_ptr<models::SubAccount> account) override;
  QCoro::Task<void> maintainAll() override;
  void cancelRefreshRetry(const models::SubAccount&) override {}
  std::vector<QString> maintained;
  int allRuns = 0;
};

class MessengerTest : public ::testing::Test {
 protected:
  MessengerTest();

  // Accepts the connection being opened and sends a challenge.
  FakeLink& openAndChallenge(const std::string& nonce = "n1");
  // The SIDs of the last "auth" of the link.
  static std::vector<std::string> authSids(const FakeLink& link);
  // Resumes the account with the relay answering its bundle as its own.
  void resumeOwn(const std::shared_ptr<models::SubAccount>& account);
  void scriptBundle(bool exists);

  VirtualClock clock;
  FakeMessagingState state;
  FakeHttpTransport http;
  FakeWsConnector connector;
  RecordingInbox inbox;
  FakeBundleKeeper bundles;
  RecordingMaintenance maintenance;
  NoGroupQueues groups;
  double random = 0.5;
  Messenger messenger;
};

}  // namespace velaro::app::testing
