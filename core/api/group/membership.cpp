#include "api/group/membership.h"

#include "api/group/clock.h"
#include "base/secret_bytes.h"
#include "group/commits.h"
#include "group/creation.h"

namespace velaro::api {

GroupOut group_create(Bytes dk_seed, MlsIdentity identity, Bytes gid_raw, std::string name,
                      std::vector<Bytes> key_packages, bool single) {
  WipeOnExit wipe(dk_seed);
  return group::group_create(dk_seed, identity, gid_raw, name, key_packages, single, lifetime_clock_now());
}

GroupOut group_join(Bytes kp_state, Bytes gid_raw, Bytes welcome) {
  WipeOnExit wipe(kp_state);
  return group::group_join(kp_state, gid_raw, welcome);
}

GroupOut group_self_update(Bytes state, Bytes dk_seed) {
  WipeOnExit wipe_state(state), wipe_seed(dk_seed);
  return group::group_self_update(state, dk_seed, lifetime_clock_now());
}

GroupOut group_commit_leave(Bytes state, Bytes dk_seed) {
  WipeOnExit wipe_state(state), wipe_seed(dk_seed);
  return group::group_commit_leave(state, dk_seed, lifetime_clock_now());
}

Bytes group_merge_pending(Bytes state) {
  WipeOnExit wipe(state);
  return group::group_merge_pending(state);
}

Bytes group_clear_pending(Bytes state) {
  WipeOnExit wipe(state);
  return group::group_clear_pending(state);
}

}  // namespace velaro::api
