/*
 * Declares the entry points that sign and check a group vote, commit a proposal and check a
 * dissolve. Each takes one argument record by value, and the two checks return nothing, so a
 * normal return means acceptance.
 */
#pragma once

#include "base/bytes.h"
#include "wire/api/group.h"
#include "wire/group_records.h"

// Admin votes, approvals and carrying out an approved proposal.
namespace velaro::api {

using GroupVoteSignArgs = wire::api::GroupVoteSignArgs<CoreVocabulary>;
using GroupCheckVoteArgs = wire::api::GroupCheckVoteArgs<CoreVocabulary>;
using GroupCommitProposalArgs = wire::api::GroupCommitProposalArgs<CoreVocabulary>;
using GroupCheckDissolveArgs = wire::api::GroupCheckDissolveArgs<CoreVocabulary>;

Bytes group_vote_sign(GroupVoteSignArgs args);
void group_check_vote(GroupCheckVoteArgs args);
GroupOut group_commit_proposal(GroupCommitProposalArgs args);
void group_check_dissolve(GroupCheckDissolveArgs args);

}  // namespace velaro::api
