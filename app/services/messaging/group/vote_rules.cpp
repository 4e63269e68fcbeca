/*
 * Judges proposals and votes against a group's state and the clock, changing nothing. Incoming
 * proposals go through targetOf and proposalError; votes and execution go through openProposal,
 * which hides anything expired. For a passed proposal, executable says whether this member may
 * carry it out, and onOwnPass whether to do so now or leave it to the proposer. autoApproves and
 * onOwnPass both turn on isLateJoin.
 */
#include "services/messaging/group/vote_rules.h"

#include "l10n/localisation.h"

namespace velaro::app::messaging {

using models::Group;
using models::GroupProposal;

qsizetype approvalsNeeded(const Group& group) { return group.single ? 1 : 3; }

const GroupProposal* openProposal(const Group& group, const QString& id, std::int64_t now) {
  const GroupProposal* proposal = group.proposals.find(id);
  // Expiry is exclusive: at now == expires the proposal is already closed.
  return proposal && now < proposal->expires ? proposal : nullptr;
}

std::optional<QString> ownVoteRefusal(const Group& group, const QString& proposalId, const QString& ownSid,
                                      bool hasDeviceKeys, std::int64_t now) {
  if (!hasDeviceKeys) return t(QStringLiteral("账号还没有连上中继"));
  if (group.dropped || group.status != models::GroupStatus::active) return groupClosedText();
  const GroupProposal* proposal = openProposal(group, proposalId, now);
  if (!proposal) return t(QStringLiteral("提案已失效"));
  if (!group.isAdmin(ownSid)) return t(QStringLiteral("只有管理员能投票"));
  if (proposal->votedBy(ownSid)) return t(QStringLiteral("已经投过票了"));
  return std::nullopt;
}

ProposalTarget targetOf(const GroupPayload& payload, models::ProposalType type) {
  ProposalTarget target{.sid = payload.sid, .text = payload.text, .rejoin = payload.rejoin};
  // For other types the facts stay empty, and targetError does not read them.
  if (type == models::ProposalType::addMember) target.keyPackage = keyPackageFacts(payload.key_package);
  return target;
}

std::optional<QString> incomingProposalProblem(const Group& group, const GroupPayload& payload,
                                               const QString& sender, std::int64_t messageEpoch,
                                               std::int64_t now) {
  const std::optional<models::ProposalType> type = models::proposalTypeOf(payload.proposal_type);
  const QString& id = payload.proposal_id;
  // doneProposals is searched too, so a repeat of an executed proposal is refused even when it is
  // no longer among the open ones.
  if (!type || id.isEmpty() || group.proposals.contains(id) || group.doneProposals.contains(id)) {
    return QStringLiteral("unknown, duplicate or executed proposal");
  }
  // At now 1,000,000 the accepted range is 1,000,001 to 1,691,200, a week's lifetime plus one day.
  if (payload.expires <= now || payload.expires > now + proposalFurthestExpiry) {
    return QStringLiteral("proposal expiry out of range");
  }
  // Rights are judged by the admins of the message's epoch, as a proposal may arrive just after a
  // commit changed them; incomingVoteProblem goes by the current admins instead.
  if (proposalError(group, sender, adminsAt(group, messageEpoch), *type, targetOf(payload, *type))) {
    return QStringLiteral("proposal not allowed");
  }
  return std::nullopt;
}

std::optional<QString> incomingVoteProblem(const Group& group, const QString& proposalId,
                                           const QString& voter, std::int64_t now) {
  const GroupProposal* proposal = openProposal(group, proposalId, now);
  if (!proposal) return QStringLiteral("vote for no open proposal");
  if (!group.isAdmin(voter) || proposal->votedBy(voter))
    return QStringLiteral("vote not by an admin or repeated");
  return std::nullopt;
}

// Does not look at the votes: the caller must know that the proposal has passed.
const GroupProposal* executable(const Group& group, const QString& proposalId, const QString& ownSid,
                                std::int64_t now) {
  if (group.dropped || group.status != models::GroupStatus::active || !group.isAdmin(ownSid)) return nullptr;
  const GroupProposal* proposal = openProposal(group, proposalId, now);
  if (!proposal) return nullptr;
  if (proposal->type == models::ProposalType::removeMember && proposal->sid == ownSid) return nullptr;
  return proposal;
}

OnOwnPass onOwnPass(const Group& group, const GroupProposal& proposal, const QString& ownSid,
                    std::int64_t now) {
  if (!isLateJoin(group, proposal, now)) return OnOwnPass::submitNow;
  // A proposer who has left the group cannot submit the admission, so the approving admin does it
  // instead of waiting.
  if (proposal.proposer != ownSid && !group.isMember(proposal.proposer)) return OnOwnPass::submitNow;
  return proposal.proposer == ownSid ? OnOwnPass::submitAsProposer : OnOwnPass::waitForProposer;
}

bool autoApproves(const Group& group, const GroupProposal& proposal, const QString& ownSid, std::int64_t now,
                  bool raisingSameAddition) {
  if (!group.isAdmin(ownSid) || proposal.votedBy(ownSid) || now >= proposal.expires) return false;
  // With group.single set, a late join proposed by a current admin gets no automatic approval; one
  // whose proposer is not an admin still can.
  if (group.single && group.isAdmin(proposal.proposer)) return false;
  if (raisingSameAddition) return false;
  return isLateJoin(group, proposal, now);
}

}  // namespace velaro::app::messaging
