#include "api/group/votes.h"

#include "base/secret_bytes.h"
#include "group/votes.h"

namespace velaro::api {

Bytes group_vote_sign(Bytes dk_seed, Bytes gid_raw, Bytes proposal) {
  WipeOnExit wipe(dk_seed);
  return group::sign_vote(dk_seed, gid_raw, proposal);
}

}  // namespace velaro::api
