// 1:1 messaging between two clients over the real relay on loopback.
//
// Catch-up: 1,000 texts are queued for a client while its socket is closed;
// the time runs from its reconnect until every one is opened, stored and
// acknowledged. In the same run the core's open calls for those envelopes
// (opening and decoding, with the same keys) are timed on their own, which is
// the floor the engine is held to.
//
// Latency: one text at a time between two connected clients, from the send
// call to the message in the receiver's state.

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDateTime>
#include <algorithm>
#include <chrono>
#include <vector>

#include "bindings/core_lib.h"
#include "process_cpu_time.h"
#include "relay_process.h"
#include "runtime/virtual_clock.h"
#include "services/messaging/envelope.h"
#include "services/messaging/key_copies.h"
#include "services/messaging/key_search.h"
#include "support/build_paths.h"
#include "support/direct_client.h"
#include "support/qt_await.h"
#include "support/wait_for.h"

namespace {

using namespace velaro::app;
using velaro::testing::await;
using SteadyClock = std::chrono::steady_clock;

constexpr int kQueued = 1'000;
constexpr int kLatencySamples = 200;

struct Pair {
  Pair()
      : relay(velaro::testing::relayBinary(), {}),
        clock(QDateTime::currentMSecsSinceEpoch()),
        endpoint{.host = QStringLiteral("localhost:%1").arg(relay.port()),
                 .caFile = QString::fromStdString(relay.ca_file().string())},
        alice(endpoint, clock, "alice"),
        bob(endpoint, clock, "bob") {
    for (auto* client : {&alice, &bob}) {
      await(client->createIdentity());
      await(client->engine.registration.registerAccount(client->account));
      testing::waitFor([&] { return client->socketConnected(); });
    }
    const QString token = QStringLiteral("bench-token");
    alice.account->invites.insertOrAssign(token, models::timeFromSeconds(clock.nowSeconds() + 86'400));
    await(bob.engine.requests.sendFriendRequest(bob.account, {.h = alice.sid(), .t = token}, "hi", "alice",
                                                false));
    testing::waitFor([&] { return !alice.account->requests.isEmpty(); });
    await(alice.engine.requests.acceptRequest(alice.account, alice.account->requests.first()));
    testing::waitFor([&] {
      const auto a = alice.friendOf(bob.sid());
      const auto b = bob.friendOf(alice.sid());
      return a && b && !a->peerBooks.isEmpty() && !b->peerBooks.isEmpty() && alice.chainIdle() && bob.chainIdle();
    });
  }

  qsizetype received() const { return alice.state.messagesWith(bob.sid()).size(); }

  velaro::relay_client::RelayProcess relay;
  VirtualClock clock;
  RelayEndpoint endpoint;
  testing::DirectClient alice;
  testing::DirectClient bob;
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
  pair.alice.connect();
  testing::waitFor([&] { return pair.received() - before == kQueued && pair.alice.chainIdle(); }, 60'000);
  pair.clock.advance(messaging::InboxReceiver::ackDelayMs);
  testing::waitFor([&] { return pair.alice.acked - ackedBefore >= kQueued; }, 60'000);
}

// Opens and decodes every frame with the core alone; answers how many did not open.
[[gnu::noinline]] int coreWindow(const std::vector<nlohmann::json>& frames, const OpeningKeys& keys) {
  int unopened = 0;
  for (const auto& frame : frames) {
    const messaging::Envelope envelope = messaging::readEnvelope(messaging::Json(frame));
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
    await(pair.alice.disconnect());
    const qsizetype before = pair.received();
    const auto friendAtBob = pair.bob.friendOf(pair.alice.sid());
    for (int i = 0; i < kQueued; ++i) {
      await(pair.bob.engine.send.sendText(pair.bob.account, friendAtBob,
                                          messaging::TextSend{.text = QStringLiteral("queued %1").arg(i)}));
    }
    const auto bobAtAlice = pair.alice.friendOf(pair.bob.sid());
    OpeningKeys keys{.seeds = {},
                     .fkSeed = messaging::copySecret(bobAtAlice->myFk->seed),
                     .peerFk = *bobAtAlice->peerFkPub,
                     .sid = pair.alice.sid()};
    for (const auto& [keyId, seed] : bobAtAlice->ownMk) keys.seeds.insertOrAssign(keyId, messaging::copySecret(seed));
    std::vector<nlohmann::json> frames;
    pair.alice.frameTap = [&](const nlohmann::json& frame) { frames.push_back(frame); };
    const int ackedBefore = pair.alice.acked;
    const double handlingBefore = pair.alice.handlingSeconds;

    const auto start = SteadyClock::now();
    const double cpuStart = processCpuSeconds();
    catchUpWindow(pair, before, ackedBefore);
    const double engineSeconds = std::chrono::duration<double>(SteadyClock::now() - start).count();
    const double engineCpu = processCpuSeconds() - cpuStart;
    pair.alice.frameTap = nullptr;
    if (pair.received() - before != kQueued || pair.alice.acked - ackedBefore < kQueued) {
      state.SkipWithError("not every queued message arrived and was acknowledged");
      break;
    }

    const auto coreStart = SteadyClock::now();
    const double coreCpuStart = processCpuSeconds();
    const int unopened = coreWindow(frames, keys);
    const double coreSeconds = std::chrono::duration<double>(SteadyClock::now() - coreStart).count();
    const double coreCpu = processCpuSeconds() - coreCpuStart;
    state.SetIterationTime(engineSeconds);
    state.counters["engine_ms"] = engineSeconds * 1000;
    state.counters["core_open_ms"] = coreSeconds * 1000;
    const double handlingSeconds = pair.alice.handlingSeconds - handlingBefore;
    state.counters["ratio"] = engineSeconds / coreSeconds;
    state.counters["engine_cpu_ms"] = engineCpu * 1000;
    state.counters["core_cpu_ms"] = coreCpu * 1000;
    state.counters["cpu_ratio"] = engineCpu / coreCpu;
    state.counters["handling_ms"] = handlingSeconds * 1000;
    state.counters["handling_ratio"] = handlingSeconds / coreSeconds;
    state.counters["frames"] = static_cast<double>(frames.size());
    state.counters["unopened"] = unopened;
  }
}

double percentile(std::vector<double> values, double p) {
  std::sort(values.begin(), values.end());
  return values[static_cast<std::size_t>(p * static_cast<double>(values.size() - 1))];
}

void BM_SendToReceiveLatency(benchmark::State& state) {
  Pair pair;
  const auto friendAtBob = pair.bob.friendOf(pair.alice.sid());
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
  await(CoreLib::init());
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
