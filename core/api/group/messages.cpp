/*
 * Hands message work to velaro::group and wipes the state copy each call was given, even for
 * group_info, which just reads it.
 */
#include "api/group/messages.h"

#include "base/secret_bytes.h"
#include "group/messages.h"
#include "group/processing.h"

namespace velaro::api {

GroupSent group_encrypt(GroupEncryptArgs args) {
  // The plaintext is as secret as the state, so both copies are wiped.
  WipeOnExit wipe_state(args.state), wipe_plaintext(args.plaintext);
  return group::group_encrypt(args.state, args.dk_seed, args.plaintext);
}

GroupSent group_leave(GroupLeaveArgs args) {
  WipeOnExit wipe(args.state);
  return group::group_leave(args.state, args.dk_seed);
}

GroupProcessed group_process(GroupProcessArgs args) {
  WipeOnExit wipe(args.state);
  return group::group_process(args.state, args.message);
}

GroupRun group_process_run(GroupProcessRunArgs args) {
  WipeOnExit wipe(args.state);
  // Takes many messages with one starting state, so the state is not passed again for each.
  return group::group_process_run(args.state, args.messages);
}

GroupInfo group_info(Bytes state) {
  WipeOnExit wipe(state);
  return group::group_info(state);
}

}  // namespace velaro::api
