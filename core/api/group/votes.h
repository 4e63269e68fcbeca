#pragma once

#include <string>

#include "base/bytes.h"
#include "wire/group_records.h"

// Admin votes, approvals and carrying out an approved proposal.
namespace velaro::api {

Bytes group_vote_sign(Bytes dk_seed, Bytes gid_raw, Bytes proposal);
void group_check_vote(Bytes state, Bytes proposal, std::string sid, Bytes sig);
GroupOut group_commit_proposal(Bytes state, Bytes dk_seed, Bytes approvals);
void group_check_dissolve(Bytes state, Bytes approvals);

}  // namespace velaro::api
