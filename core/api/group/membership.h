#pragma once

#include <string>
#include <vector>

#include "base/bytes.h"
#include "wire/group_records.h"

// Creating and joining groups, and the commits that change them with the
// pending commit they leave behind.
namespace velaro::api {

GroupOut group_create(Bytes dk_seed, MlsIdentity identity, Bytes gid_raw, std::string name,
                      std::vector<Bytes> key_packages, bool single);
GroupOut group_join(Bytes kp_state, Bytes gid_raw, Bytes welcome);
GroupOut group_self_update(Bytes state, Bytes dk_seed);
GroupOut group_commit_leave(Bytes state, Bytes dk_seed);
Bytes group_merge_pending(Bytes state);
Bytes group_clear_pending(Bytes state);

}  // namespace velaro::api
