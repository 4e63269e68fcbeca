// The group API functions at the sizes the system allows: creating a group
// with 2, 99 and 999 invitees (their key packages checked, the commit and
// the Welcome made), and processing a member's commit in a group of 1,000.
#include <benchmark/benchmark.h>

#include <map>
#include <memory>
#include <vector>

#include "account/identity_id.h"
#include "api/group/key_packages.h"
#include "api/group/membership.h"
#include "api/group/messages.h"
#include "crypto/ed25519.h"
#include "crypto/random.h"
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

// The first invitee processes a self update of the last one.
void BM_GroupProcessCommit(benchmark::State& state) {
  const Invitation& invited = invitation(999);
  const Bytes gid = crypto::random_bytes(32);
  const GroupOut created = invited.create(gid);
  const Invitee& receiver = invited.invitees.front();
  const Invitee& committer = invited.invitees.back();
  const Bytes receiver_state =
      group_join({.kp_state = receiver.key_package.state, .gid_raw = gid, .welcome = created.welcome}).state;
  const Bytes committer_state =
      group_join({.kp_state = committer.key_package.state, .gid_raw = gid, .welcome = created.welcome}).state;
  const Bytes commit = group_self_update({.state = committer_state,
                                          .dk_seed = SecretBytes::copy_of(committer.identity.device.dk_seed)})
                           .commit;
  for (auto _ : state) {
    const GroupProcessed processed = group_process({.state = receiver_state, .message = commit});
    if (processed.kind != "commit") state.SkipWithError("the commit was not accepted");
    benchmark::DoNotOptimize(processed);
  }
}

BENCHMARK(BM_GroupCreate)->Arg(2)->Arg(99)->Arg(999)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GroupProcessCommit)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace velaro::api
