#pragma once

#include <QString>
#include <cstdint>
#include <optional>

#include "bindings/group_records.h"
#include "models/groups.h"
#include "services/messaging/group/proposal_rules.h"

// The votes on admin proposals: who may vote, which proposals and votes a
// receiver takes, who executes a passed proposal and which ones admins
// approve by themselves.
namespace velaro::app::messaging {

inline constexpr qsizetype maxRejectReasonLength = 200;  // code points kept of a received reason

// Approvals by current admins that a proposal needs.
qsizetype approvalsNeeded(const models::Group& group);

// The open proposal with that id, none when it is gone or has expired.
const models::GroupProposal* openProposal(const models::Group& group, const QString& id, std::int64_t now);

// Why the own member cannot vote on the proposal now.
std::optional<QString> ownVoteRefusal(const models::Group& group, const QString& proposalId,
                                      const QString& ownSid, bool hasDeviceKeys, std::int64_t now);

// The target of a received or own proposal payload; an addition's key
// package is read through the core.
ProposalTarget targetOf(const GroupPayload& payload, models::ProposalType type);

// Why a received "admin_proposal" is dropped; none when it is taken.
std::optional<QString> incomingProposalProblem(const models::Group& group, const GroupPayload& payload,
                                               const QString& sender, std::int64_t messageEpoch,
                                               std::int64_t now);

// Why a received "admin_vote" is dropped before its signature is checked.
std::optional<QString> incomingVoteProblem(const models::Group& group, const QString& proposalId,
                                           const QString& voter, std::int64_t now);

// The proposal the own member may execute now; none when the group cannot
// send, the proposal is gone or expired, we are no admin, or it removes us.
const models::GroupProposal* executable(const models::Group& group, const QString& proposalId,
                                        const QString& ownSid, std::int64_t now);

// What follows when the own approval made a proposal pass.
enum class OnOwnPass {
  submitNow,        // the approving admin executes it
  waitForProposer,  // a late admission: its proposer executes it
  submitAsProposer  // a late admission that we proposed
};
OnOwnPass onOwnPass(const models::Group& group, const models::GroupProposal& proposal, const QString& ownSid,
                    std::int64_t now);

// Whether the own admin approves a late admission without asking; not
// while this device itself raises an addition of the same invitee.
bool autoApproves(const models::Group& group, const models::GroupProposal& proposal, const QString& ownSid,
                  std::int64_t now, bool raisingSameAddition);

}  // namespace velaro::app::messaging
