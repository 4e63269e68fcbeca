/*
 * Signs and checks votes and commits approved proposals through velaro::group.
 */
#include "api/group/votes.h"

#include "api/group/clock.h"
#include "base/secret_bytes.h"
#include "group/admin_commit.h"
#include "group/votes.h"

namespace velaro::api {

Bytes group_vote_sign(GroupVoteSignArgs args) {
  // Signing needs gid_raw and not the group's state.
  return group::sign_vote(args.dk_seed, args.gid_raw, args.proposal);
}

void group_check_vote(GroupCheckVoteArgs args) {
  WipeOnExit wipe(args.state);
  // Returns nothing, so a refused vote can show itself only as an exception.
  group::group_check_vote(args.state, args.proposal, args.sid, args.sig);
}

GroupOut group_commit_proposal(GroupCommitProposalArgs args) {
  WipeOnExit wipe(args.state);
  return group::group_commit_proposal(args.state, args.dk_seed, args.approvals, lifetime_clock_now());
}

void group_check_dissolve(GroupCheckDissolveArgs args) {
  WipeOnExit wipe(args.state);
  // Here too, returning normally is the only sign of success.
  group::group_check_dissolve(args.state, args.approvals);
}

}  // namespace velaro::api
