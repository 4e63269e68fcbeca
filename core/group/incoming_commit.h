#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "base/bytes.h"
#include "group/member_table.h"
#include "group/payload_pb.h"
#include "mls/group.h"

// The system's rules for a commit that another member made: what it may
// change, and who must have approved it.
namespace velaro::group {

enum class CommitKind { Initial, Proposal, SelfUpdate, Leave };

// "initial", "proposal", "self_update", "leave".
std::string_view commit_kind_text(CommitKind kind);

struct AcceptedCommit {
  CommitKind kind = CommitKind::SelfUpdate;
  std::optional<pb::AdminProposal> proposal;  // the admin proposal it carries out
  std::string leaver;                         // the SID of the member who left
};

// Checks `commit`, staged at `group` (still in the epoch before it), from the
// member `committer_sid` with its authenticated data; a refusal is an Error
// whose text names the broken rule.
AcceptedCommit check_incoming_commit(const mls::Group& group, std::string_view committer_sid,
                                     ByteView authenticated_data, const mls::StagedCommit& commit);

}  // namespace velaro::group
