#pragma once

#include "base/bytes.h"

// Admin votes.
namespace velaro::api {

Bytes group_vote_sign(Bytes dk_seed, Bytes gid_raw, Bytes proposal);

}  // namespace velaro::api
