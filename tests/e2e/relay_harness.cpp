/*
 * Starts a relay process for each test, connects a messenger to it and provides the helpers that
 * register accounts, inject faults and move time. The messenger's sockets go through a wrapper
 * that counts the links still being set up, and advanceUntil reads that count before it moves the
 * virtual clock. SetUp has to run first, then registeredAccount, whose bundle must be on the relay
 * before the account is resumed.
 */
#include "relay_harness.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QRandomGenerator>
#include <QUuid>
#include <utility>

#include "bindings/account.h"
#include "bindings/core_lib.h"
#include "bindings/messaging.h"
#include "models/base64url.h"
#include "support/build_paths.h"
#include "support/qt_await.h"

namespace velaro::app::e2e {
namespace {

using velaro::testing::await;

// The core has to be initialised before a test derives keys; GoogleTest runs this once ahead of
// the tests.
class CoreBesideProgram : public ::testing::Environment {
 public:
  void SetUp() override { await(CoreLib::init()); }
};
// The variable exists so that the registration runs during static initialisation, before main
// starts the tests. GoogleTest takes ownership of the object, so it is not deleted here.
const auto* const environment = ::testing::AddGlobalTestEnvironment(new CoreBesideProgram);

std::string b64(const QByteArray& bytes) { return models::toBase64Url(bytes).toStdString(); }

}  // namespace

QList<models::MasterAccount*> Identities::identities() const {
  QList<models::MasterAccount*> out;
  for (const auto& master : masters) out.push_back(master.get());
  return out;
}

// The id is recorded before the acknowledgement and even when there is no socket to send one on,
// so received shows each delivery. Missing fields become empty strings and do not throw.
QCoro::Task<void> AckingInbox::handle(Frame frame) {
  const std::string id = frame.value("id", std::string());
  received.push_back(id);
  if (RelaySocket* socket = messenger->groupLinkOf(identityId)) {
    socket->ack(QString::fromStdString(frame.value("to", std::string())), {QString::fromStdString(id)});
  }
  co_return;
}

class WatchedConnector::Link final : public WsLink {
 public:
  explicit Link(WatchedConnector& owner) : owner_(owner) { ++owner_.settingUp_; }
  // The real link goes first, while this object is still whole, because its events hold a pointer
  // to it. Settling afterwards covers a link that is destroyed before it was ready or failed.
  ~Link() override {
    real.reset();
    settle();
  }
  void settle() {
    // A link can be ready, then closed, then destroyed, yet it must be counted down once. A second
    // decrement would hide another link that is still being set up.
    if (std::exchange(settled_, true)) return;
    --owner_.settingUp_;
  }
  void open(const QUrl& url) override { real->open(url); }
  bool isOpen() const override { return real->isOpen(); }
  void sendText(const QString& text) override { real->sendText(text); }
  void close() override { real->close(); }

  // Filled in after construction, because the real link needs event handlers that already point to
  // this wrapper.
  std::unique_ptr<WsLink> real;

 private:
  WatchedConnector& owner_;
  bool settled_ = false;
};

std::unique_ptr<WsLink> WatchedConnector::create(WsLinkEvents events) {
  auto link = std::make_unique<Link>(*this);
  // Each event may destroy the link, so it is settled before it is passed on.
  Link* watched = link.get();
  // The raw pointer is enough: the wrapper owns the real link that raises these events.
  events.failed = [watched, failed = std::move(events.failed)](const QString& error) {
    watched->settle();
    failed(error);
  };
  events.closed = [watched, closed = std::move(events.closed)](int code, const QString& reason) {
    watched->settle();
    closed(code, reason);
  };
  events.text = [this, watched, text = std::move(events.text)](const QString& frame) {
    // With exceptions turned off, text that is not JSON gives a discarded value; it is not an
    // object, so its type stays empty and the frame is still passed on.
    const nlohmann::json parsed = nlohmann::json::parse(frame.toStdString(), nullptr, false);
    const std::string type = parsed.is_object() ? parsed.value("type", "") : "";
    if (type == "pong") ++pongs_;
    if (type == "ready") watched->settle();
    text(frame);
  };
  link->real = real_.create(std::move(events));
  return link;
}

void RelayConnectionTest::SetUp() {
  relay = std::make_unique<relay_client::RelayProcess>(velaro::testing::relayBinary(),
                                                       relay_client::RelayProcess::Options{relayArgs()});
  const RelayEndpoint endpoint{QStringLiteral("localhost:%1").arg(relay->port()),
                               QString::fromStdString(relay->ca_file().string())};
  clock = std::make_unique<VirtualClock>(QDateTime::currentMSecsSinceEpoch());
  http = std::make_unique<QtHttpTransport>(endpoint);
  sockets = std::make_unique<WatchedConnector>(endpoint);
  // The last argument returns the same 0.5 each time, so what the messenger derives from it
  // repeats from run to run.
  messenger =
      std::make_unique<Messenger>(state, *clock, *http, *sockets, endpoint.host,
                                  EngineParts{inbox, bundles, maintenance, groups}, [] { return 0.5; });
  // The inbox and the messenger need each other; the messenger takes the inbox when it is built,
  // so the way back is set here.
  inbox.messenger = messenger.get();
  inbox.identityId = identityId;
}

std::shared_ptr<models::SubAccount> RelayConnectionTest::registeredAccount(const QString& id) {
  const QStringList words = generateMnemonic();
  const MasterAccountKeys master = await(deriveMasterAccount({.words = words}));
  // The sub-account below is built with a reference to this master. It lives on the heap, so it
  // stays in place when the vector grows.
  state.masters.push_back(std::make_unique<models::MasterAccount>(id, SecretBytes::copyOf(master.key.view())));
  SubAccountKeys keys =
      await(deriveSubAccount({.master_seed = SecretBytes::copyOf(master.key.view()), .username = "e2e", .password = ""}));
  auto account = std::make_shared<models::SubAccount>(std::move(keys), *state.masters.back());
  const QString sid = account->sid();
  // Dated a minute back, so that the key does not appear to start in the future on the relay's
  // clock.
  account->setDevice(newDeviceKeys(
      {.ik_seed = SecretBytes::copyOf(account->keys.ik_seed.view()), .sid = sid, .created = clock->nowSeconds() - 60}));
  state.masters.back()->subs.push_back(account);

  const DeviceKeys& device = *account->device();
  const nlohmann::ordered_json bundle = {
      {"ik", b64(account->ikPub())},
      {"dk_cert", {{"dk_pub", b64(device.dk_pub)}, {"created", device.dk_created}, {"sig", b64(device.dk_sig)}}},
      {"ek",
       {{"pub", b64(device.ek_pub)},
        {"created", device.ek_created},
        {"expires", device.ek_expires},
        {"sig", b64(device.ek_sig)}}}};
  auto seed = std::make_shared<const SecretBytes>(SecretBytes::copyOf(device.dk_seed.view()));
  // Signed with the device key whose public half and certificate are in the bundle itself.
  await(messenger->relay().putBundle(sid, bundle, deviceKeySigner(seed)));
  return account;
}

nlohmann::ordered_json RelayConnectionTest::envelope(QString id) {
  if (id.isEmpty()) id = QUuid::createUuid().toString(QUuid::WithoutBraces);
  // One random block is cut into the fields: 16 bytes of key id, 32 of eph, 24 of nonce, and from
  // offset 72 the remaining 128 as ct. The content is noise, which suffices because AckingInbox
  // decrypts nothing.
  QByteArray random(200, '\0');
  QRandomGenerator::global()->generate(random.begin(), random.end());
  return {{"id", id.toStdString()},        {"ts", QDateTime::currentSecsSinceEpoch()},
          {"key_id", b64(random.left(16))}, {"eph", b64(random.mid(16, 32))},
          {"nonce", b64(random.mid(48, 24))}, {"ct", b64(random.mid(72))}};
}

// The condition is checked before the time, so one that already holds succeeds whatever the limit
// is.
bool RelayConnectionTest::waitFor(const std::function<bool()>& condition, qint64 limitMs) {
  QElapsedTimer guard;
  guard.start();
  while (!condition()) {
    if (guard.elapsed() > limitMs) return false;
    QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 20);
  }
  return true;
}

bool RelayConnectionTest::advanceUntil(const std::function<bool()>& condition, qint64 limitMs) {
  // The bound is inclusive: a limit of 1,000 steps at 0, 500 and 1,000 and so moves the clock up
  // to 1,500 ms.
  for (qint64 spent = 0; spent <= limitMs; spent += 500) {
    // A link's set-up takes what real time it needs, however loaded the
    // machine, before its virtual connect limit can run out.
    waitFor([&] { return condition() || !sockets->settingUp(); }, 10'000);
    // Each step gives the network a moment to answer what the timers started.
    if (waitFor(condition, 30)) return true;
    clock->advance(500);
  }
  // The last step may have made the condition true, and no pass of the loop has looked since.
  return condition();
}

void RelayConnectionTest::setFaults(const nlohmann::json& faults) {
  const RelayReply reply =
      await(messenger->relay().send("POST", "/test/faults", QByteArray::fromStdString(faults.dump())));
  // A failed ASSERT leaves this helper but not the test that called it, which carries on.
  ASSERT_EQ(reply.status, 200);
}

void RelayConnectionTest::clearRateLimits() {
  ASSERT_EQ(await(messenger->relay().send("DELETE", "/test/rate-limits")).status, 200);
}

}  // namespace velaro::app::e2e
