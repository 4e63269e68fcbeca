// Group operations at 10, 100 and 1,000 members: creating the group with
// everyone added in one commit (and its Welcome; also at 3,000 and 10,000,
// to show that it grows linearly), a member's commit with a path, another
// member processing it, and a 1 KiB application message.
#include <benchmark/benchmark.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "crypto/random.h"
#include "mls/group.h"
#include "mls/signer.h"

namespace velaro::mls {
namespace {

// Times group operations on fixtures that are built once per group size and then shared by the
// benchmarks. A fixture holds three members' views of one group: the creator commits the additions
// and merges, then two invitees join from the resulting Welcome. Creation is timed on a fresh
// group each round, while the other loops work on the shared views and so carry their state from
// round to round.
constexpr std::uint64_t kNow = 1'700'000'000;

GroupConfig engine_config() {
  GroupConfig config;
  config.past_epochs = 2;
  return config;
}

// One future member: the package goes into the adding commit, and the store is what the later join
// is given to open the Welcome with.
struct Invitee {
  Signer signer = Signer::from_seed(crypto::random_bytes(32));
  KeyPackageStore store;
  KeyPackage package;

  explicit Invitee(int index) {
    KeyPackageBundle bundle =
        create_key_package(signer, Credential::basic(to_bytes(as_bytes("member " + std::to_string(index)))),
                           {{default_capabilities(), default_lifetime(kNow), {}}, {}});
    package = bundle.key_package;
    // Moves the bundle away, so the package has to be copied out first.
    store.add(std::move(bundle));
  }
};

// A group of `size` members made by one commit; the first and the last
// invitee have joined, the last one commits and the first one processes.
struct Fixture {
  Signer creator_signer = Signer::from_seed(crypto::random_bytes(32));
  std::vector<std::unique_ptr<Invitee>> invitees;
  std::optional<Group> creator;
  std::optional<Group> receiver;
  std::optional<Group> committer;

  Group new_group() const {
    return Group::create(engine_config(), crypto::random_bytes(32), creator_signer,
                         Credential::basic(to_bytes(as_bytes("creator"))),
                         {default_capabilities(), default_lifetime(kNow), {}}, {});
  }

  // Only stages the commit. The group stays in its old epoch until the caller merges, or is
  // dropped with the commit pending, as in the creation benchmark.
  CommitOutput add_everyone(Group& group) const {
    CommitBuilder builder = group.commit();
    for (const auto& invitee : invitees) builder.add(invitee->package);
    return builder.stage(creator_signer, kNow);
  }

  explicit Fixture(int size) {
    // Counts from 1 because the creator is a member too: size 10 makes 9 invitees. Below size 2
    // there would be no first or last invitee to join.
    for (int i = 1; i < size; ++i) invitees.push_back(std::make_unique<Invitee>(i));
    creator = new_group();
    const CommitOutput output = add_everyone(*creator);
    // Takes the creator into the epoch the Welcome admits the others to; without it the receiver
    // could not read the creator's messages.
    creator->merge_pending_commit();
    const Welcome& welcome = std::get<Welcome>(output.welcome->body);
    receiver = Group::join(engine_config(), welcome, invitees.front()->store, {});
    committer = Group::join(engine_config(), welcome, invitees.back()->store, {});
  }

  const Signer& committer_signer() const { return invitees.back()->signer; }

  MlsMessage commit_with_path() {
    CommitOutput output = committer->commit().force_path().stage(committer_signer(), kNow);
    // Dropping the staged commit keeps the committer in its epoch, so the next call can stage
    // another from the same starting point.
    committer->clear_pending_commit();
    return std::move(output.commit);
  }
};

Fixture& fixture(int size) {
  static std::map<int, std::unique_ptr<Fixture>> fixtures;
  auto& slot = fixtures[size];
  // A size seen for the first time leaves an empty slot, filled here once.
  if (!slot) slot = std::make_unique<Fixture>(size);
  return *slot;
}

const Bytes& kilobyte() {
  static const Bytes payload = crypto::random_bytes(1024);
  return payload;
}

void BM_CreateGroupAddingAll(benchmark::State& state) {
  Fixture& f = fixture(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    // Everyone is already in the fixture's own group, so each round starts from a new one, whose
    // creation is part of the measured time.
    Group group = f.new_group();
    benchmark::DoNotOptimize(f.add_everyone(group));
  }
}

void BM_CommitWithPath(benchmark::State& state) {
  Fixture& f = fixture(static_cast<int>(state.range(0)));
  for (auto _ : state) benchmark::DoNotOptimize(f.commit_with_path());
}

void BM_ProcessCommit(benchmark::State& state) {
  Fixture& f = fixture(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    state.PauseTiming();
    // Made while the clock is stopped, so the committer's work is not counted.
    const MlsMessage commit = f.commit_with_path();
    state.ResumeTiming();
    benchmark::DoNotOptimize(f.receiver->process(commit));
  }
}

void BM_EncryptKilobyte(benchmark::State& state) {
  Fixture& f = fixture(static_cast<int>(state.range(0)));
  for (auto _ : state) benchmark::DoNotOptimize(f.committer->encrypt(f.committer_signer(), kilobyte()));
}

// The creator sends here: its messages reach the receiver in order.
void BM_DecryptKilobyte(benchmark::State& state) {
  Fixture& f = fixture(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    state.PauseTiming();
    const MlsMessage message = f.creator->encrypt(f.creator_signer, kilobyte());
    state.ResumeTiming();
    benchmark::DoNotOptimize(f.receiver->process(message));
  }
}

// Starts with an arrow so that it continues the registration before it and further sizes can be
// chained after it.
#define MLS_SIZES ->Arg(10)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond)
BENCHMARK(BM_CreateGroupAddingAll) MLS_SIZES->Arg(3000)->Arg(10000);
BENCHMARK(BM_CommitWithPath) MLS_SIZES;
BENCHMARK(BM_ProcessCommit) MLS_SIZES;
BENCHMARK(BM_EncryptKilobyte)->Arg(10)->Arg(100)->Arg(1000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DecryptKilobyte)->Arg(10)->Arg(100)->Arg(1000)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace velaro::mls
