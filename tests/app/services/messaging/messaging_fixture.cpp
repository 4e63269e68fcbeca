#include "messaging_fixture.h"

#include <QRandomGenerator>

#include "bindings/messaging.h"
#include "support/qt_await.h"

namespace velaro::app::testing {
namespace {

QByteArray randomBytes(int size) {
  QByteArray out(size, '\0');
  QRandomGenerator::system()->generate(out.begin(), out.end());
  return out;
}

}  // namespace

QList<models::MasterAccount*> FakeMessagingState::identities() const {
  QList<models::MasterAccount*> out;
  for (const auto& master : masters) out.push_back(master.get());
  return out;
}

models::MasterAccount& FakeMessagingState::addIdentity(const QString& id) {
  masters.push_back(std::make_unique<models::MasterAccount>(id, SecretBytes::copyOf(randomBytes(32))));
  return *masters.back();
}

std::shared_ptr<models::SubAccount> FakeMessagingState::addAccount(models::MasterAccount& identity,
                                                                   const QString& sid, bool withDevice) {
  const QByteArray seed = randomBytes(32);
  SubAccountKeys keys{.sid = sid, .uid = sid + "-uid", .username = "user", .ik_pub = {},
                      .ik_seed = SecretBytes::copyOf(seed)};
  auto account = std::make_shared<models::SubAccount>(std::move(keys), identity);
  if (withDevice && !account->device()) {
    account->setDevice(newDeviceKeys({.ik_seed = SecretBytes::copyOf(seed), .sid = sid, .created = 1}));
  }
  identity.subs.push_back(account);
  return account;
}

QCoro::Task<void> FakeBundleKeeper::upload(std::shared_ptr<models::SubAccount> account) {
  uploads.push_back(account->sid());
  co_return;
}

bool FakeBundleKeeper::isOwn(const models::SubAccount& account, const nlohmann::ordered_json&) const {
  return !foreign.contains(account.sid());
}

QCoro::Task<void> FakeBundleKeeper::verify(QString, nlohmann::ordered_json) { co_return; }

QCoro::Task<void> RecordingInbox::handle(Frame frame) {
  handled.push_back(frame.value("id", std::string()));
  co_return;
}

QCoro::Task<void> RecordingInbox::flushAcks() {
  ++flushes;
  co_return;
}

QCoro::Task<void> RecordingMaintenance::maintain(std::shared_ptr<models::SubAccount> account) {
  maintained.push_back(account->sid());
  co_return;
}

QCoro::Task<void> RecordingMaintenance::maintainAll() {
  ++allRuns;
  co_return;
}

MessengerTest::MessengerTest()
    : messenger(state, clock, http, connector, "relay.test", EngineParts{inbox, bundles, maintenance, groups},
                [this] { return random; }) {}

FakeLink& MessengerTest::openAndChallenge(const std::string& nonce) {
  FakeLink& link = connector.last();
  link.accept();
  link.receive({{"type", "challenge"}, {"nonce", nonce}, {"server_ts", clock.nowSeconds()}});
  clock.advance(0);
  return link;
}

std::vector<std::string> MessengerTest::authSids(const FakeLink& link) {
  std::vector<std::string> out;
  const auto auth = link.framesOf("auth");
  if (auth.empty()) return out;
  for (const auto& entry : auth.back()["subs"]) out.push_back(entry["sid"]);
  return out;
}

void MessengerTest::scriptBundle(bool exists) {
  http.scripted.push_back(exists ? HttpAnswer{200, R"({"ik":"x"})", {}}
                                 : HttpAnswer{404, R"({"error":{"code":"not_found"}})", {}});
}

void MessengerTest::resumeOwn(const std::shared_ptr<models::SubAccount>& account) {
  scriptBundle(true);
  velaro::testing::await(messenger.resume(account));
}

}  // namespace velaro::app::testing
