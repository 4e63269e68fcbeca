// 1:1 messaging from a client over the real relay on loopback into an
// application state that keeps what arrives in its real store: the encrypted
// state database and the chat's message log, in a data folder on disk (in
// TMPDIR).
//
// Catch-up: 1,000 texts are queued for the state while it is in background
// mode, its socket closed; the time runs from its wake until every one is
// opened, stored and acknowledged. In the same run the core's open calls for
// those envelopes (opening and decoding, with the same keys) are timed on
// their own, which is the floor the state is held to.
//
// Latency: one text at a time from the client to the connected state, from
// the send call to the message in the state's chat.

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDateTime>
#include <QLoggingCategory>
#include <QTemporaryDir>
#include <algorithm>
#include <chrono>
#include <memory>
#include <vector>

#include "app/support/no_message_sound.h"
#include "bindings/account.h"
#include "bindings/core_lib.h"
#include "bindings/storage.h"
#include "media/socket_blob_http.h"
#include "models/base64url.h"
#include "process_cpu_time.h"
#include "media/socket_http_transport.h"
#include "relay_client/qt_ws_link.h"
#include "relay_process.h"
#include "runtime/virtual_clock.h"
#include "secret_store/secret_entries.h"
#include "services/messaging/envelope.h"
#include "services/messaging/inbox_receiver.h"
#include "services/messaging/key_copies.h"
#include "services/messaging/key_search.h"
#include "services/messaging/messenger.h"
#include "state/app_state.h"
#include "store/local_store.h"
#include "support/build_paths.h"
#include "support/direct_client.h"
#include "support/qt_await.h"
#include "support/secret_service/fake_secret_store.h"
#include "support/wait_for.h"

namespace {

using namespace velaro::app;
using velaro::testing::await;
using SteadyClock = std::chrono::steady_clock;

constexpr int kQueued = 1'000;
constexpr int kLatencySamples = 200;

// The state's sockets, keeping the frames it receives while recording (as
// text, read after the timed window) and counting the ids it acknowledges.
class TappedSockets final : public WsConnector {
 public:
  explicit TappedSockets(const RelayEndpoint& endpoint) : inner_(endpoint) {}

  std::unique_ptr<WsLink> create(WsLinkEvents events) override {
    events.text = [this, text = std::move(events.text)](const QString& frame) {
      if (recording) received.append(frame);
      text(frame);
    };
    return std::make_unique<Link>(inner_.create(std::move(events)), *this);
  }

  bool recording = false;
  QList<QString> received;
  int acked = 0;

 private:
  class Link final : public WsLink {
   public:
    Link(std::unique_ptr<WsLink> inner, TappedSockets& owner) : inner_(std::move(inner)), owner_(owner) {}
    void open(const QUrl& url) override { inner_->open(url); }
    bool isOpen() const override { return inner_->isOpen(); }
    void sendText(const QString& text) override {
      const auto frame = nlohmann::json::parse(text.toStdString());
      if (frame.value("type", std::string()) == "ack") owner_.acked += static_cast<int>(frame["ids"].size());
      inner_->sendText(text);
    }
    void close() override { inner_->close(); }

   private:
    std::unique_ptr<WsLink> inner_;
    TappedSockets& owner_;
  };

  QtWsConnector inner_;
};

// Bob, a client of the engine alone, and Alice, a whole application state
// with its store on disk, friends over the relay.
struct Pair {
  Pair()
      : relay(velaro::testing::relayBinary(), {}),
        clock(QDateTime::currentMSecsSinceEpoch()),
        endpoint{.host = QStringLiteral("localhost:%1").arg(relay.port()),
                 .caFile = QString::fromStdString(relay.ca_file().string())},
        bob(endpoint, clock, "bob"),
        http(endpoint),
        sockets(endpoint),
        blobs(endpoint),
        store(folder.path()) {
    alice = std::make_unique<AppState>(secrets, sound, store,
                                       AppStateOptions{.clock = clock,
                                                       .http = http,
                                                       .sockets = sockets,
                                                       .blobs = blobs,
                                                       .relayHost = endpoint.host,
                                                       .underTest = false,
                                                       .hasNetwork = {},
                                                       .micPermission = {},
                                                       .services = {}});
    await(alice->load());
    createAlice();
    await(alice->direct().registration.registerAccount(account));
    testing::waitFor([&] { return alice->messenger()->isConnected(identity->id); });
    await(bob.createIdentity());
    await(bob.engine.registration.registerAccount(bob.account));
    testing::waitFor([&] { return bob.socketConnected(); });

    const QString token = QStringLiteral("bench-token");
    account->invites.insertOrAssign(token, models::timeFromSeconds(clock.nowSeconds() + 86'400));
    await(bob.engine.requests.sendFriendRequest(bob.account, {.h = account->sid(), .t = token}, "hi", "alice",
                                                false));
    testing::waitFor([&] { return !account->requests.isEmpty(); });
    bobAtAlice = await(alice->direct().requests.acceptRequest(account, account->requests.first()));
    testing::waitFor([&] {
      const auto aliceAtBob = bob.friendOf(account->sid());
      return aliceAtBob && !aliceAtBob->peerBooks.isEmpty() && !bobAtAlice->peerBooks.isEmpty() && bob.chainIdle();
    });
    chat = alice->conversationWith(account, bobAtAlice);
    settle();
  }
  ~Pair() { await(alice->shutdown()); }

  // An identity made by the core, its key in the secret store and its
  // database opened, as the program makes one.
  void createAlice() {
    MasterAccountKeys keys = await(deriveMasterAccount({.words = generateMnemonic()}));
    await(secrets.write(masterKeyEntry(keys.id), SecretBytes::copyOf(models::toBase64Url(keys.key.view()))));
    await(store.openDb(keys.id, SecretBytes::copyOf(keys.key.view())));
    identity = std::make_shared<models::MasterAccount>(keys.id,
                                                       localDbKey({.seed = SecretBytes::copyOf(keys.key.view())}));
    SubAccountKeys subKeys = await(deriveSubAccount(
        {.master_seed = SecretBytes::copyOf(keys.key.view()), .username = "alice", .password = {}}));
    account = std::make_shared<models::SubAccount>(std::move(subKeys), *identity);
    identity->subs.append(account);
    alice->holdIdentity(identity);
    alice->setMaster(identity);
    alice->setCurrent(account);
  }

  // Lets due timers run and the saves finish.
  void settle() {
    clock.advance(AppState::saveDelayMs);
    await(alice->savesSettled());
  }

  qsizetype received() const { return chat->messageCount(); }

  QTemporaryDir folder;
  velaro::relay_client::RelayProcess relay;
  VirtualClock clock;
  RelayEndpoint endpoint;
  testing::DirectClient bob;
  velaro::testing::FakeSecretStore secrets;
  media::NoMessageSound sound;
  SocketHttpTransport http;
  TappedSockets sockets;
  SocketBlobHttp blobs;
  LocalStore store;
  std::unique_ptr<AppState> alice;
  MasterPtr identity;
  AccountPtr account;
  FriendPtr bobAtAlice;
  ConversationPtr chat;
};

// The keys the queued items will be opened with, copied before the catch-up
// uses them up, for timing the core alone.
struct OpeningKeys {
  models::OrderedMap<QString, SecretBytes> seeds;
  SecretBytes fkSeed;
  QByteArray peerFk;
  QString sid;
};

// The timed windows are functions of their own, so that callgrind can count
// each one alone (--toggle-collect=*catchUpWindow* or *coreWindow*).
[[gnu::noinline]] void catchUpWindow(Pair& pair, qsizetype before, int ackedBefore) {
  pair.alice->messenger()->wake();
  testing::waitFor(
      [&] { return pair.received() - before == kQueued && pair.alice->messenger()->framesIdle(); }, 60'000);
  pair.clock.advance(messaging::InboxReceiver::ackDelayMs);
  testing::waitFor([&] { return pair.sockets.acked - ackedBefore >= kQueued; }, 60'000);
}

// The "msg" frames among those received.
std::vector<nlohmann::json> inboxFrames(const QList<QString>& received) {
  std::vector<nlohmann::json> frames;
  for (const QString& text : received) {
    auto frame = nlohmann::json::parse(text.toStdString());
    if (frame.value("type", std::string()) == "msg") frames.push_back(std::move(frame));
  }
  return frames;
}

// Opens and decodes every frame with the core alone; answers how many did not open.
[[gnu::noinline]] int coreWindow(const std::vector<nlohmann::json>& frames, const OpeningKeys& keys) {
  int unopened = 0;
  for (const auto& frame : frames) {
    const messaging::Envelope envelope = messaging::readEnvelope(frame);
    QByteArray opened;
    try {
      if (const SecretBytes* seed = keys.seeds.find(envelope.keyIdText)) {
        opened = openMsg({.mk_seed = messaging::copySecret(*seed), .peer_fk = keys.peerFk, .sid = keys.sid,
                          .id = envelope.id, .ts = envelope.ts, .key_id = envelope.sealed.key_id,
                          .eph = envelope.sealed.eph, .nonce = envelope.sealed.nonce, .ct = envelope.sealed.ct});
      } else {
        opened = openStatic({.kind = "fk", .seed = messaging::copySecret(keys.fkSeed), .sid = keys.sid,
                             .id = envelope.id, .ts = envelope.ts, .key_id = envelope.sealed.key_id,
                             .eph = envelope.sealed.eph, .nonce = envelope.sealed.nonce, .ct = envelope.sealed.ct});
      }
      benchmark::DoNotOptimize(decodeMessage({.inner = opened}));
    } catch (const CoreException&) {
      ++unopened;  // key traffic sealed to a key the snapshot does not hold
    }
  }
  return unopened;
}

void BM_CatchUp(benchmark::State& state) {
  Pair pair;
  for (auto _ : state) {
    await(pair.alice->messenger()->suspend());
    const qsizetype before = pair.received();
    const auto friendAtBob = pair.bob.friendOf(pair.account->sid());
    for (int i = 0; i < kQueued; ++i) {
      await(pair.bob.engine.send.sendText(pair.bob.account, friendAtBob,
                                          messaging::TextSend{.text = QStringLiteral("queued %1").arg(i)}));
    }
    OpeningKeys keys{.seeds = {},
                     .fkSeed = messaging::copySecret(pair.bobAtAlice->myFk->seed),
                     .peerFk = *pair.bobAtAlice->peerFkPub,
                     .sid = pair.account->sid()};
    for (const auto& [keyId, seed] : pair.bobAtAlice->ownMk) keys.seeds.insertOrAssign(keyId, messaging::copySecret(seed));
    pair.sockets.received.clear();
    pair.sockets.recording = true;
    const int ackedBefore = pair.sockets.acked;

    const auto start = SteadyClock::now();
    const double cpuStart = processCpuSeconds();
    catchUpWindow(pair, before, ackedBefore);
    const double stateSeconds = std::chrono::duration<double>(SteadyClock::now() - start).count();
    const double stateCpu = processCpuSeconds() - cpuStart;
    pair.sockets.recording = false;
    if (pair.received() - before != kQueued || pair.sockets.acked - ackedBefore < kQueued) {
      state.SkipWithError("not every queued message arrived and was acknowledged");
      break;
    }

    const std::vector<nlohmann::json> frames = inboxFrames(pair.sockets.received);
    const auto coreStart = SteadyClock::now();
    const double coreCpuStart = processCpuSeconds();
    const int unopened = coreWindow(frames, keys);
    const double coreSeconds = std::chrono::duration<double>(SteadyClock::now() - coreStart).count();
    const double coreCpu = processCpuSeconds() - coreCpuStart;
    state.SetIterationTime(stateSeconds);
    state.counters["state_ms"] = stateSeconds * 1000;
    state.counters["core_open_ms"] = coreSeconds * 1000;
    state.counters["ratio"] = stateSeconds / coreSeconds;
    state.counters["state_cpu_ms"] = stateCpu * 1000;
    state.counters["core_cpu_ms"] = coreCpu * 1000;
    state.counters["cpu_ratio"] = stateCpu / coreCpu;
    state.counters["frames"] = static_cast<double>(frames.size());
    state.counters["unopened"] = unopened;
    pair.settle();
  }
}

double percentile(std::vector<double> values, double p) {
  std::sort(values.begin(), values.end());
  return values[static_cast<std::size_t>(p * static_cast<double>(values.size() - 1))];
}

void BM_SendToReceiveLatency(benchmark::State& state) {
  Pair pair;
  const auto friendAtBob = pair.bob.friendOf(pair.account->sid());
  for (auto _ : state) {
    std::vector<double> samples;
    for (int i = 0; i < kLatencySamples; ++i) {
      const qsizetype before = pair.received();
      const auto start = SteadyClock::now();
      await(pair.bob.engine.send.sendText(pair.bob.account, friendAtBob,
                                          messaging::TextSend{.text = QStringLiteral("ping %1").arg(i)}));
      testing::waitFor([&] { return pair.received() > before; });
      samples.push_back(std::chrono::duration<double, std::milli>(SteadyClock::now() - start).count());
      pair.clock.advance(messaging::InboxReceiver::ackDelayMs);
    }
    state.counters["p50_ms"] = percentile(samples, 0.50);
    state.counters["p99_ms"] = percentile(samples, 0.99);
  }
}

BENCHMARK(BM_CatchUp)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SendToReceiveLatency)->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  // The engine's diagnostic lines (two an item, each a write to stderr
  // through Qt's handler) are left out of the figures; VELARO_BENCH_LOG=1
  // keeps them, and their cost.
  if (qEnvironmentVariableIsEmpty("VELARO_BENCH_LOG")) {
    QLoggingCategory::setFilterRules(QStringLiteral("default.debug=false"));
  }
  await(CoreLib::init());
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
