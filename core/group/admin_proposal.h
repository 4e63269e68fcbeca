#pragma once

#include <vector>

#include "group/extension_payloads.h"
#include "group/payload_pb.h"
#include "group/role_rules.h"

namespace velaro::group {

// At most this many executed proposal ids are kept, the newest.
inline constexpr std::size_t kMaxExecuted = 100;

// What carrying out an approved admin proposal does to the current roles and
// metadata, or the rule it breaks (the texts are the rules' own, in the
// order the checks run).
ExpectedChange apply_admin_proposal(const pb::AdminProposal& proposal, const std::vector<pb::Member>& members,
                                    const pb::Meta& meta);

}  // namespace velaro::group
