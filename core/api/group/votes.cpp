#include "api/group/votes.h"

#include "api/group/clock.h"
#include "base/secret_bytes.h"
#include "group/admin_commit.h"
#include "group/votes.h"

namespace velaro::api {

Bytes group_vote_sign(Bytes dk_seed, Bytes gid_raw, Bytes proposal) {
  WipeOnExit wipe(dk_seed);
  return group::sign_vote(dk_seed, gid_raw, proposal);
}

void group_check_vote(Bytes state, Bytes proposal, std::string sid, Bytes sig) {
  WipeOnExit wipe(state);
  group::group_check_vote(state, proposal, sid, sig);
}

GroupOut group_commit_proposal(Bytes state, Bytes dk_seed, Bytes approvals) {
  WipeOnExit wipe_state(state), wipe_seed(dk_seed);
  return group::group_commit_proposal(state, dk_seed, approvals, lifetime_clock_now());
}

void group_check_dissolve(Bytes state, Bytes approvals) {
  WipeOnExit wipe(state);
  group::group_check_dissolve(state, approvals);
}

}  // namespace velaro::api
