/*
 * Passes group changes to velaro::group, adding the time where a call needs it. Nothing is kept
 * between calls, so the caller carries the state from a commit to group_merge_pending or
 * group_clear_pending.
 */
#include "api/group/membership.h"

#include "api/group/clock.h"
#include "base/secret_bytes.h"
#include "group/commits.h"
#include "group/creation.h"

namespace velaro::api {

GroupOut group_create(GroupCreateArgs args) {
  return group::group_create(args.dk_seed, args.identity, args.gid_raw, args.name, args.key_packages,
                             args.single, lifetime_clock_now());
}

GroupOut group_join(GroupJoinArgs args) {
  // The key package state is secret, so this copy is wiped even when joining throws.
  WipeOnExit wipe(args.kp_state);
  return group::group_join(args.kp_state, args.gid_raw, args.welcome);
}

GroupOut group_self_update(GroupSelfUpdateArgs args) {
  WipeOnExit wipe(args.state);
  return group::group_self_update(args.state, args.dk_seed, lifetime_clock_now());
}

GroupOut group_commit_leave(GroupCommitLeaveArgs args) {
  WipeOnExit wipe(args.state);
  return group::group_commit_leave(args.state, args.dk_seed, lifetime_clock_now());
}

Bytes group_merge_pending(Bytes state) {
  WipeOnExit wipe(state);
  // Works from the state alone, with no seed or time.
  return group::group_merge_pending(state);
}

Bytes group_clear_pending(Bytes state) {
  WipeOnExit wipe(state);
  return group::group_clear_pending(state);
}

}  // namespace velaro::api
