// The group API functions at the sizes the system allows: creating a group
// with 2, 99 and 999 invitees (their key packages checked, the commit and
// the Welcome made), and processing a member's commit in a group of 1,000,
// next to the MLS layer's own processing of the same commit in a group kept
// in memory, so that the two compare within one run. The engine keeps
// nothing between calls (the leaves' checked SIDs and the tree's node hashes
// come with the saved state), so every round costs what the first commit
// after a restart does.
#include <benchmark/benchmark.h>

#include <map>
#include <memory>
#include <optional>
#include <vector>

#include "account/identity_id.h"
#include "api/group/key_packages.h"
#include "api/group/membership.h"
#include "api/group/messages.h"
#include "crypto/ed25519.h"
#include "crypto/random.h"
#include "group/group_state.h"
#include "mls/framing.h"
#include "mls/tls_codec.h"
#include "messaging/device_keys.h"

namespace velaro::api {
namespace {

constexpr std::int64_t kCertified = 1'700'000'000;

// A sub-account's identity and its device key.
struct Identity {
  DeviceKeys device;
  MlsIdentity mls;

  Identity() {
    const Bytes ik_seed = crypto::random_bytes(32);
    const Bytes ik_pub = crypto::ed25519_public_from_seed(ik_seed);
    const std::string sid = account::identity_id_of(ik_pub);
    device = messaging::new_device_keys(ik_seed, sid, kCertified);
    mls = {sid, ik_pub, device.dk_created, device.dk_sig};
  }
};

struct Invitee {
  Identity identity;
  KeyPackageOut key_package = group_key_package(identity.device.dk_seed.to_bytes(), identity.mls);
};

struct Invitation {
  Identity creator;
  std::vector<Invitee> invitees;
  std::vector<Bytes> key_packages;

  explicit Invitation(std::size_t count) : invitees(count) {
    for (const Invitee& invitee : invitees) key_packages.push_back(invitee.key_package.key_package);
  }
  GroupOut create(const Bytes& gid) const {
    return group_create({.dk_seed = SecretBytes::copy_of(creator.device.dk_seed),
                         .identity = creator.mls,
                         .gid_raw = gid,
                         .name = "bench",
                         .key_packages = key_packages,
                         .single = false});
  }
};

const Invitation& invitation(std::size_t count) {
  static std::map<std::size_t, std::unique_ptr<Invitation>> cache;
  auto& slot = cache[count];
  if (!slot) slot = std::make_unique<Invitation>(count);
  return *slot;
}

void BM_GroupCreate(benchmark::State& state) {
  const Invitation& invited = invitation(static_cast<std::size_t>(state.range(0)));
  const Bytes gid = crypto::random_bytes(32);
  for (auto _ : state) benchmark::DoNotOptimize(invited.create(gid));
}

// The first invitee's state and a self update of the last one.
struct SelfUpdate {
  Bytes receiver_state;
  Bytes commit;
};

const SelfUpdate& self_update() {
  static const SelfUpdate made = [] {
    const Invitation& invited = invitation(999);
    const Bytes gid = crypto::random_bytes(32);
    const GroupOut created = invited.create(gid);
    const Invitee& receiver = invited.invitees.front();
    const Invitee& committer = invited.invitees.back();
    const Bytes committer_state =
        group_join({.kp_state = committer.key_package.state, .gid_raw = gid, .welcome = created.welcome}).state;
    return SelfUpdate{
        group_join({.kp_state = receiver.key_package.state, .gid_raw = gid, .welcome = created.welcome}).state,
        group_self_update(
            {.state = committer_state, .dk_seed = SecretBytes::copy_of(committer.identity.device.dk_seed)})
            .commit};
  }();
  return made;
}

void BM_GroupProcessCommit(benchmark::State& state) {
  const SelfUpdate& update = self_update();
  for (auto _ : state) {
    const GroupProcessed processed = group_process({.state = update.receiver_state, .message = update.commit});
    if (processed.kind != "commit") state.SkipWithError("the commit was not accepted");
    benchmark::DoNotOptimize(processed);
  }
}

// A commit's message keys are used once, so each round loads the group anew
// before the timing resumes.
void BM_MlsProcessCommit(benchmark::State& state) {
  const SelfUpdate& update = self_update();
  const auto commit = mls::tls_decode<mls::MlsMessage>(update.commit);
  std::optional<mls::Group> group;
  for (auto _ : state) {
    state.PauseTiming();
    group.emplace(group::load_group(update.receiver_state));
    state.ResumeTiming();
    benchmark::DoNotOptimize(group->process(commit));
  }
}

BENCHMARK(BM_GroupCreate)->Arg(2)->Arg(99)->Arg(999)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GroupProcessCommit)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MlsProcessCommit)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace velaro::api
