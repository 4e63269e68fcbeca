#include "api/group/messages.h"

#include "base/secret_bytes.h"
#include "group/messages.h"
#include "group/processing.h"

namespace velaro::api {

GroupSent group_encrypt(Bytes state, Bytes dk_seed, Bytes plaintext) {
  WipeOnExit wipe_state(state), wipe_seed(dk_seed), wipe_plaintext(plaintext);
  return group::group_encrypt(state, dk_seed, plaintext);
}

GroupSent group_leave(Bytes state, Bytes dk_seed) {
  WipeOnExit wipe_state(state), wipe_seed(dk_seed);
  return group::group_leave(state, dk_seed);
}

GroupProcessed group_process(Bytes state, Bytes message) {
  WipeOnExit wipe(state);
  return group::group_process(state, message);
}

GroupInfo group_info(Bytes state) {
  WipeOnExit wipe(state);
  return group::group_info(state);
}

}  // namespace velaro::api
