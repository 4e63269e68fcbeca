// Group messaging among 100 members over the real relay on loopback, all
// clients in this one process, each with its own identity, socket and group
// engine.
//
// Fan-out: one member sends a text; the time runs from the send call until
// every other member holds it.
//
// Catch-up: 1,000 texts are sent while one member's socket is closed; the
// time runs from its reconnect until it holds every one. In the same run the
// core's group_process calls for those queue items (decryption with the MLS
// layer and its checks, the state carried from one to the next) are timed on
// their own from the member's state before the catch-up: the floor the
// engine is held to. The engine itself takes the application messages that
// arrive together as runs of up to 64, each one group_process_run call that
// loads and saves the state once, and saves the group's row once per run.

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDateTime>
#include <QSet>
#include <algorithm>
#include <chrono>
#include <memory>
#include <ranges>
#include <vector>

#include "bindings/core_lib.h"
#include "bindings/group.h"
#include "bindings/messaging.h"
#include "models/base64url.h"
#include "process_cpu_time.h"
#include "relay_process.h"
#include "runtime/virtual_clock.h"
#include "runtime/uuid_v7.h"
#include "support/build_paths.h"
#include "support/direct_client.h"
#include "support/qt_await.h"
#include "support/wait_for.h"

namespace {

using namespace velaro::app;
using velaro::testing::await;
using SteadyClock = std::chrono::steady_clock;
using messaging::FriendPtr;
using messaging::GroupPtr;

constexpr int kMembers = 100;
constexpr int kQueued = 1'000;
constexpr int kFanOutSamples = 20;
constexpr int kSetUpLimitMs = 600'000;

double msSince(SteadyClock::time_point start) {
  return std::chrono::duration<double, std::milli>(SteadyClock::now() - start).count();
}

double percentile(std::vector<double> values, double p) {
  std::sort(values.begin(), values.end());
  return values[static_cast<std::size_t>(p * static_cast<double>(values.size() - 1))];
}

// The members, m0 the creator and a friend of each of the others, in one
// group at one epoch.
struct Circle {
  Circle()
      : relay(velaro::testing::relayBinary(), {}),
        clock(QDateTime::currentMSecsSinceEpoch()),
        endpoint{.host = QStringLiteral("localhost:%1").arg(relay.port()),
                 .caFile = QString::fromStdString(relay.ca_file().string())} {
    ready = gather();
  }

  // Registers the members, makes the creator a friend of each of the others
  // and brings them into one group at one epoch; false as soon as a step did
  // not happen within the set-up's time (a busy machine), and the benchmarks
  // then say so rather than read what never came.
  bool gather() {
    for (int i = 0; i < kMembers; ++i) {
      members.push_back(std::make_unique<testing::DirectClient>(endpoint, clock, QStringLiteral("m%1").arg(i)));
      testing::DirectClient& client = *members.back();
      await(client.createIdentity());
      await(client.engine.registration.registerAccount(client.account));
      if (!quiet([&] { return client.socketConnected(); })) return false;
    }
    testing::DirectClient& creator = *members.front();
    QList<FriendPtr> friends;
    for (int i = 1; i < kMembers; ++i) {
      if (!befriend(creator, *members[i])) return false;
      friends.append(creator.friendOf(members[i]->sid()));
    }
    const models::GroupDraft draft = await(creator.groups.invite(creator.account, friends, "bench", false));
    for (int i = 1; i < kMembers; ++i) {
      testing::DirectClient& invitee = *members[i];
      if (!quiet([&] { return !invitee.account->groupInvites.isEmpty(); })) return false;
      await(invitee.groups.accept(invitee.account, draft.id, creator.sid()));
    }
    return quiet([&] {
      if (creator.account->groups.isEmpty()) return false;
      gid = creator.account->groups.first()->gid;
      const std::int64_t epoch = creator.account->groups.first()->epoch;
      return std::ranges::all_of(members, [&](const auto& member) {
        const GroupPtr group = groupOf(*member);
        return group && group->epoch == epoch && group->members.size() == kMembers;
      });
    });
  }

  // Whether the two became friends within the set-up's time.
  bool befriend(testing::DirectClient& inviter, testing::DirectClient& requester) {
    const QString token = uuidV7(clock.nowMs()).left(16);
    inviter.account->invites.insertOrAssign(token, models::timeFromSeconds(clock.nowSeconds() + 86'400));
    await(requester.engine.requests.sendFriendRequest(requester.account, {.h = inviter.sid(), .t = token}, "hi",
                                                      inviter.username, false));
    if (!quiet([&] { return !inviter.account->requests.isEmpty(); })) return false;
    await(inviter.engine.requests.acceptRequest(inviter.account, inviter.account->requests.first()));
    return quiet([&] {
      const auto one = inviter.friendOf(requester.sid());
      const auto other = requester.friendOf(inviter.sid());
      return one && other && !one->peerBooks.isEmpty() && !other->peerBooks.isEmpty();
    });
  }

  GroupPtr groupOf(const testing::DirectClient& client) const {
    for (const GroupPtr& group : client.account->groups) {
      if (group->gid == gid) return group;
    }
    return nullptr;
  }

  // A closed socket counts as idle: its reconnect waits on the virtual clock.
  // (On a busy machine the relay drops sockets whose pings, 30 s of virtual
  // time apart, stop for its 120 s of real time; waiting for them to be
  // connected before moving the clock then never ended.)
  bool idle() const {
    return std::ranges::all_of(members,
                               [](const auto& member) { return member->chainIdle() && member->groups.idle(); });
  }

  // Every member has taken the queue up to the same item. (The last to join
  // gets the queue's earlier items only after its welcome; closing its
  // socket before then put them into the catch-up.)
  bool settled() const {
    const std::int64_t seq = groupOf(*members.front())->seq;
    return std::ranges::all_of(members, [&](const auto& member) { return groupOf(*member)->seq == seq; });
  }

  // Waits for the condition, moving the virtual clock while nothing is under
  // way (for the timers that wait for quiet).
  bool quiet(const std::function<bool()>& condition) {
    return testing::waitFor(
        [&] {
          if (condition()) return true;
          if (idle()) clock.advance(100);
          return false;
        },
        kSetUpLimitMs);
  }

  QString send(testing::DirectClient& from, const QString& text) {
    const QString sid = from.sid();
    messaging::GroupInnerBuilder build = [sid, text](const QString& id, std::int64_t ts) {
      return encodeText(
          {.header = {.id = id, .from = sid, .fk_hash = {}, .gid = {}, .ts = ts}, .text = text, .mentions = {}});
    };
    return await(from.groups.send(from.account, groupOf(from), std::move(build)));
  }

  // Whether the message is among the newest few: every wait below looks for
  // the latest send and runs on each turn of the event loop, where a scan of
  // all the group's messages made the catch-up's own wait grow with the
  // square of the items held.
  bool holds(const testing::DirectClient& client, const QString& id) const {
    const GroupPtr group = groupOf(client);
    return std::ranges::any_of(group->messages() | std::views::reverse | std::views::take(16),
                               [&](const models::Message& message) { return message.id() == id; });
  }

  velaro::relay_client::RelayProcess relay;
  VirtualClock clock;
  RelayEndpoint endpoint;
  std::vector<std::unique_ptr<testing::DirectClient>> members;
  QString gid;
  bool ready = false;
};

// Made once by main, for both benchmarks, and gone before the event loop.
Circle* theCircle = nullptr;
Circle& circle() { return *theCircle; }

void BM_FanOutToAllMembers(benchmark::State& state) {
  Circle& group = circle();
  if (!group.ready) {
    state.SkipWithError("the members did not come together in one group");
    return;
  }
  for (auto _ : state) {
    std::vector<double> samples;
    for (int i = 0; i < kFanOutSamples; ++i) {
      testing::DirectClient& sender = *group.members[static_cast<std::size_t>(1 + i % (kMembers - 1))];
      const auto start = SteadyClock::now();
      const QString id = group.send(sender, QStringLiteral("fan-out %1").arg(i));
      const bool everyone = testing::waitFor(
          [&] {
            return std::ranges::all_of(group.members, [&](const auto& member) {
              return member.get() == &sender || group.holds(*member, id);
            });
          },
          60'000);
      if (!everyone) {
        state.SkipWithError("a member never got the message");
        return;
      }
      samples.push_back(msSince(start));
    }
    state.counters["p50_ms"] = percentile(samples, 0.50);
    state.counters["max_ms"] = percentile(samples, 1.0);
  }
}

void BM_CatchUpOfQueuedMessages(benchmark::State& state) {
  Circle& group = circle();
  if (!group.ready) {
    state.SkipWithError("the members did not come together in one group");
    return;
  }
  testing::DirectClient& away = *group.members.back();
  testing::DirectClient& sender = *group.members[1];
  for (auto _ : state) {
    // Without moving the clock: the timers due by then would send more.
    testing::waitFor([&] { return group.settled(); }, 60'000);
    await(away.disconnect());
    const QByteArray stateBefore = group.groupOf(away)->mls;
    QList<QString> ids;
    for (int i = 0; i < kQueued; ++i) ids.append(group.send(sender, QStringLiteral("queued %1").arg(i)));
    // The members on line take them in first, so the catch-up runs alone.
    group.quiet([&] {
      return std::ranges::all_of(group.members, [&](const auto& member) {
        return member.get() == &away || (member->chainIdle() && member->groups.idle() &&
                                         (member.get() == &sender || group.holds(*member, ids.last())));
      });
    });

    // The others' sockets close before the catch-up: a client's process has
    // one, and with all 100 open each turn of the event loop polled them all
    // (a third of the catch-up's samples in the kernel's poll).
    for (const auto& member : group.members) {
      if (member.get() != &away) await(member->disconnect());
    }

    std::vector<QByteArray> items;
    away.groupFrameTap = [&](const nlohmann::json& frame) {
      const auto data = frame.find("data");
      if (frame.value("type", "") == "group_msg" && data != frame.end() && data->is_string()) {
        items.push_back(models::fromBase64Url(QByteArray::fromStdString(data->get<std::string>())).value_or(QByteArray()));
      }
    };
    const auto start = SteadyClock::now();
    const double cpuStart = processCpuSeconds();
    away.connect();
    // The items come in seq order, so the last one held ends the wait; whether
    // every one is held is checked after the clock stops (checking all ids on
    // each turn of the loop, in the timed window, grew with the square of the
    // items held).
    const bool lastHeld = testing::waitFor([&] { return group.holds(away, ids.last()); }, 120'000);
    const double engineMs = msSince(start);
    const double engineCpu = processCpuSeconds() - cpuStart;
    away.groupFrameTap = nullptr;
    QSet<QString> held;
    for (const models::Message& message : group.groupOf(away)->messages()) held.insert(message.id());
    const bool caughtUp = lastHeld && std::ranges::all_of(ids, [&](const QString& id) { return held.contains(id); });
    if (!caughtUp) {
      state.SkipWithError("the member did not catch up");
      return;
    }

    // The same items through the core alone, one after the other.
    QByteArray mls = stateBefore;
    int unprocessed = 0;
    const auto coreStart = SteadyClock::now();
    const double coreCpuStart = processCpuSeconds();
    for (const QByteArray& item : items) {
      try {
        GroupProcessed processed = await(groupProcess({.state = mls, .message = item}));
        mls = processed.state;
      } catch (const CoreException&) {
        ++unprocessed;  // an item from before the snapshot's epoch
      }
    }
    const double coreMs = msSince(coreStart);
    const double coreCpu = processCpuSeconds() - coreCpuStart;
    state.SetIterationTime(engineMs / 1000);
    state.counters["engine_ms"] = engineMs;
    state.counters["core_process_ms"] = coreMs;
    state.counters["ratio"] = engineMs / coreMs;
    state.counters["engine_cpu_ms"] = engineCpu * 1000;
    state.counters["core_cpu_ms"] = coreCpu * 1000;
    state.counters["cpu_ratio"] = engineCpu / coreCpu;
    state.counters["items"] = static_cast<double>(items.size());
    state.counters["unprocessed"] = unprocessed;
  }
}

BENCHMARK(BM_FanOutToAllMembers)->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CatchUpOfQueuedMessages)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  await(CoreLib::init());
  benchmark::Initialize(&argc, argv);
  {
    Circle made;
    theCircle = &made;
    benchmark::RunSpecifiedBenchmarks();
    theCircle = nullptr;
  }
  benchmark::Shutdown();
  return 0;
}
