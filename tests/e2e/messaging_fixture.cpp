/*
 * Starts a relay process and the clients that talk to it, all on one virtual clock. An online
 * client has gone through identity, registration and an open socket; befriend then runs a whole
 * invite, request and acceptance between two of them. The fault helpers reach the relay through
 * the first client, so one must exist before they are called.
 */
#include "messaging_fixture.h"

#include <QJsonDocument>
#include <QJsonObject>

#include "runtime/log.h"
#include "runtime/uuid_v7.h"
#include "support/build_paths.h"
#include "support/qt_await.h"

namespace velaro::app::testing {

// Builds one rule for a single account's bundle: sid "abc" gives the path "/v1/abc/bundle".
nlohmann::json bundleRefusal(const std::string& method, const QString& sid, int status,
                             const std::string& code, int times) {
  return {{"method", method},
          {"path", ("/v1/" + sid + "/bundle").toStdString()},
          {"status", status},
          {"code", code},
          {"times", times}};
}

// The endpoint reads the port and the CA file from the relay, so relay_ must be declared before
// endpoint_ in the class. The virtual clock starts at the real time.
MessagingE2E::MessagingE2E()
    : relay_(velaro::testing::relayBinary(), {.extra_args = {"--test-faults"}}),
      clock_(QDateTime::currentMSecsSinceEpoch()),
      endpoint_{.host = QStringLiteral("localhost:%1").arg(relay_.port()),
                .caFile = QString::fromStdString(relay_.ca_file().string())} {}

// This body runs before the members are destroyed, so the clients close while the relay and the
// clock still exist.
MessagingE2E::~MessagingE2E() {
  for (auto& client : clients_) velaro::testing::await(client->close());
}

// The vector holds pointers, so the returned reference stays valid when later clients make it
// grow.
DirectClient& MessagingE2E::newClient(const QString& username) {
  clients_.push_back(std::make_unique<DirectClient>(endpoint_, clock_, username));
  DirectClient& client = *clients_.back();
  velaro::testing::await(client.createIdentity());
  return client;
}

void MessagingE2E::bringOnline(DirectClient& client) {
  velaro::testing::await(client.engine.registration.registerAccount(client.account));
  ASSERT_TRUE(waitFor([&] { return client.socketConnected(); }))
      << "socket of " << client.username.toStdString();
}

DirectClient& MessagingE2E::onlineClient(const QString& username) {
  DirectClient& client = newClient(username);
  bringOnline(client);
  return client;
}

QString MessagingE2E::issueInvite(DirectClient& inviter) {
  const QString token = app::uuidV7(clock_.nowMs()).left(16);
  // Valid for one day (86,400 s) of virtual time, far beyond the 16 s jump used for timeouts.
  inviter.account->invites.insertOrAssign(token, models::timeFromSeconds(clock_.nowSeconds() + 86'400));
  return token;
}

void MessagingE2E::befriend(DirectClient& inviter, DirectClient& requester) {
  const QString token = issueInvite(inviter);
  velaro::testing::await(requester.engine.requests.sendFriendRequest(
      requester.account, {.h = inviter.sid(), .t = token}, QStringLiteral("hello"), inviter.username, false));
  ASSERT_TRUE(waitFor([&] { return !inviter.account->requests.isEmpty(); }));
  velaro::testing::await(
      inviter.engine.requests.acceptRequest(inviter.account, inviter.account->requests.first()));
  // Waits for keybooks on both sides, so a test can send at once in either direction.
  ASSERT_TRUE(waitFor([&] {
    const auto one = inviter.friendOf(requester.sid());
    const auto other = requester.friendOf(inviter.sid());
    return one && other && !one->peerBooks.isEmpty() && !other->peerBooks.isEmpty() && inviter.chainIdle() &&
           requester.chainIdle();
  }));
}

// Each advance can set off timers that create new work, which the next round waits for; three
// rounds move the clock by 600 ms.
void MessagingE2E::settle() {
  for (int i = 0; i < 3; ++i) {
    waitFor([&] {
      for (const auto& client : clients_) {
        if (!client->chainIdle()) return false;
      }
      return true;
    });
    clock_.advance(200);
  }
}

void MessagingE2E::setFaults(const nlohmann::json& faults) {
  auto& client = *clients_.front();
  const auto reply = velaro::testing::await(
      client.relay.send("POST", QStringLiteral("/test/faults"), QByteArray::fromStdString(faults.dump())));
  ASSERT_EQ(reply.status, 200);
}

// Returns the exception the task ended with, or null if it succeeded in spite of the delay.
std::exception_ptr MessagingE2E::timeOutWhileRelayWorks(const std::function<QCoro::Task<void>()>& start,
                                                        const std::string& method, const std::string& path,
                                                        const std::function<bool()>& inFlight) {
  // Long enough that the relay still holds the answer when the client's limit
  // runs out on the virtual clock, on a loaded machine too.
  setFaults({{"http", {{{"method", method}, {"path", path}, {"action", "delay"}, {"delay_ms", 4'000}}}}});
  std::exception_ptr failure;
  bool done = false;
  // Started only now: a task runs at once, and its request must find the fault armed.
  QCoro::Task<void> task = start();
  // Catching here keeps the failure for the caller and lets done be set in both cases, so the last
  // wait can end.
  auto run = [&]() -> QCoro::Task<void> {
    try {
      co_await std::move(task);
    } catch (...) {
      failure = std::current_exception();
    }
    done = true;
  };
  QCoro::Task<void> running = run();
  EXPECT_TRUE(waitFor(inFlight));
  // The client's limit may only run out once the request has reached the relay.
  EXPECT_TRUE(waitFor([&] { return armedHttpFaults() == 0; }));
  // Jumps past the client's limit in one step while the relay is still holding its answer.
  clock_.advance(16'000);
  EXPECT_TRUE(waitFor([&] { return done; }));
  return failure;
}

int MessagingE2E::armedHttpFaults() {
  auto& client = *clients_.front();
  const auto reply = velaro::testing::await(client.relay.send("GET", QStringLiteral("/test/faults")));
  // Gives -1 when the field is missing or the body is not JSON, so a bad answer is not mistaken
  // for 0, which means that the fault has been met.
  return QJsonDocument::fromJson(reply.body).object().value(QStringLiteral("http_armed")).toInt(-1);
}

void MessagingE2E::clearFaults() {
  auto& client = *clients_.front();
  const auto reply = velaro::testing::await(client.relay.send("DELETE", QStringLiteral("/test/faults")));
  ASSERT_EQ(reply.status, 200);
}

// Keeps the order in which the client's state lists the messages, so comparing lists checks order
// as well as content.
QStringList MessagingE2E::texts(const DirectClient& client, const QString& from) const {
  QStringList out;
  for (const auto& message : client.state.messagesWith(from)) out.append(message.text());
  return out;
}

}  // namespace velaro::app::testing
