#pragma once

#include <gtest/gtest.h>

#include <QByteArray>
#include <QList>
#include <QString>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>

#include "fake_transports.h"
#include "mls_member.h"
#include "relay_client/relay_client.h"
#include "relay_client/relay_clock.h"
#include "runtime/virtual_clock.h"
#include "services/messaging/group/group_messenger.h"
#include "support/memory_group_state.h"

// The group engine of member A of a real three-member MLS group (A, B, C,
// made by the core), against a relay and a blob store the test plays, in
// virtual time. B's and C's states let the test make the items A receives.
namespace velaro::app::messaging {

// The engine's private state, for the tests.
class GroupMessengerProbe {
 public:
  static qsizetype waiters(const GroupMessenger& engine, const QString& gid) {
    return engine.waiters_.value(gid).size();
  }
  static qsizetype held(const GroupMessenger& engine, const QString& gid) {
    const auto found = engine.heldItems_.find(gid);
    return found == engine.heldItems_.end() ? 0 : static_cast<qsizetype>(found->size());
  }
  static bool resubscribing(const GroupMessenger& engine, const QString& gid) {
    return engine.resubscribeTimers_.contains(gid);
  }
};

}  // namespace velaro::app::messaging

namespace velaro::app::testing {

using messaging::GroupMessenger;

class FakeGroupLinks final : public messaging::GroupLinks {
 public:
  explicit FakeGroupLinks(RelayClient& relay) : relay_(relay) {}
  RelayClient& relayClient() override { return relay_; }
  RelaySocket* groupLinkOf(const QString&) const override { return nullptr; }
  bool isOffline(const QString&) const override { return false; }
  QCoro::Task<QString> sendSystemByMk(AccountPtr account, FriendPtr contact, QString kind,
                                      QByteArray payload) override;

  struct Sent {
    QString to;
    QString kind;
    QByteArray payload;
  };
  QList<Sent> sent;
  // Failures the sends to a SID give, one per send, before they go through.
  std::map<QString, std::deque<std::exception_ptr>> failures;

 private:
  RelayClient& relay_;
};

// Blobs kept in memory under "https://relay.test/o/<n>".
class FakeGroupBlobs final : public messaging::GroupBlobs {
 public:
  QCoro::Task<QString> upload(QString sid, SecretBytes dkSeed, qint64 size, QByteArray ct,
                              QByteArray ctSha256) override;
  QCoro::Task<std::optional<QByteArray>> download(QString url, qint64 expectedSize) override;
  bool isRelayBlobUrl(const QString& url) const override {
    return url.startsWith(QStringLiteral("https://relay.test/o/"));
  }

  std::map<QString, QByteArray> stored;
  int uploads = 0;
  int downloads = 0;
  bool failDownloads = false;  // as a dropped connection would
};

class GroupEngineTest : public ::testing::Test {
 protected:
  GroupEngineTest();
  ~GroupEngineTest() override;

  // Runs the event loop (the core answers through it) until the condition holds.
  static void runUntil(const std::function<bool()>& condition);
  // Answers the next relay request; waits for it first.
  void answer(int status, QByteArray body = R"({"seq":1})");
  // A relay refusal body.
  static QByteArray refusal(const char* code, std::optional<qint64> currentEpoch = {});
  // The JSON body of the n-th relay request.
  nlohmann::json body(std::size_t n) const;

  // The inner of a text of the sender, for this group.
  QByteArray textInner(const MlsMember& sender, const QString& text, QList<QString> mentions = {}) const;
  // The member encrypts the inner; the MLS message.
  QByteArray encryptBy(MlsMember& sender, const QByteArray& inner);
  // A "group_msg" frame of an app item.
  nlohmann::json appItem(std::int64_t seq, const QByteArray& message) const;
  // Hands the frame to A's engine and waits until it was handled.
  void deliver(const nlohmann::json& frame);

  VirtualClock clock;
  FakeHttpTransport http;
  RelayClock relayClock{clock};
  RelayClient relay{http, clock, relayClock};
  MemoryGroupState state;
  FakeGroupLinks links{relay};
  FakeGroupBlobs blobs;
  std::unique_ptr<GroupMessenger> engine;

  MlsMember a, b, c;
  AccountPtr account;         // A's sub-account
  messaging::GroupPtr group;  // A's record of the group
};

}  // namespace velaro::app::testing
