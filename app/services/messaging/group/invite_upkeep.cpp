/*
 * Decides from timestamps and invite fields alone when invites go stale, which are pending or
 * still need a proposal, and which proposals have expired.
 */
#include "services/messaging/group/invite_upkeep.h"

namespace velaro::app::messaging {

bool receivedInviteStale(const models::GroupInvite& invite, std::int64_t now) {
  return now - invite.at >= receivedInviteKeep;
}

std::int64_t inviterKeepsUntil(const models::MemberInvite& invite) {
  // With expires at 5,000,000 a proposed invite goes stale at 5,604,800; an unproposed one made at
  // 1,000,000 does so at 2,209,600.
  return invite.proposalId ? invite.expires + proposedInviteGrace : invite.at + unproposedInviteKeep;
}

bool memberInviteStale(const models::MemberInvite& invite, std::int64_t now) {
  return !invite.welcome && now >= inviterKeepsUntil(invite);
}

bool invitePending(const models::Group& group, const models::MemberInvite& invite, std::int64_t now) {
  if (invite.welcome || invite.committer) return true;
  if (!invite.proposalId) return false;
  const models::GroupProposal* proposal = group.proposals.find(*invite.proposalId);
  // A proposal no longer in the group does not block. At now == expires the invite stops being
  // pending, the same second in which expiredProposals starts to list the proposal.
  return proposal && now < proposal->expires;
}

bool inviteNeedsProposal(const models::Group& group, const models::MemberInvite& invite) {
  return !invite.welcome && invite.keyPackage && !invite.proposalId && invite.id != group.creationInviteId;
}

QStringList expiredProposals(const models::Group& group, std::int64_t now) {
  QStringList ids;
  for (const auto& [id, proposal] : group.proposals) {
    if (now >= proposal.expires) ids.append(id);
  }
  return ids;
}

}  // namespace velaro::app::messaging
