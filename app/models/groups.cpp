/*
 * Answers questions about a group's members, votes and deadlines from the fields it holds; where
 * time matters, the caller passes it in Unix seconds. Admin rights are looked up in the current
 * member list at each call, so the weight of a vote can change when applyInfo brings a new list.
 * An ended proposal becomes a ProposalRecord through of() and enters the history through
 * recordProposal.
 */
#include "models/groups.h"

#include <algorithm>

#include "models/base64url.h"

namespace velaro::app::models {

namespace {

constexpr qsizetype adminsToPass = 3;
constexpr std::int64_t historyKept = 5'184'000;  // 60 days
constexpr std::int64_t draftLifetime = 604'800;  // 7 days

}  // namespace

bool adminOnly(ProposalType type) { return type != ProposalType::addMember; }

std::optional<ProposalType> proposalTypeOf(const QString& wireText) {
  return enumFromText<ProposalType>(wireText);
}

QList<QString> GroupProposal::approvers(const Group& group) const {
  QList<QString> admins;
  for (const auto& [approver, signature] : approvals) {
    if (group.isAdmin(approver)) admins.append(approver);
  }
  return admins;
}

bool GroupProposal::passed(const Group& group) const {
  // Approvals from signers who are no longer admins do not count: outside a single-admin group,
  // four approvals with one demoted signer give 3 and pass, three with one demoted signer give 2
  // and do not.
  return approvers(group).size() >= (group.single ? 1 : adminsToPass);
}

ProposalRecord ProposalRecord::of(const GroupProposal& proposal, ProposalEnd end, std::int64_t endedAt) {
  ProposalRecord record{.id = proposal.id,
                        .type = proposal.type,
                        .proposer = proposal.proposer,
                        .sid = proposal.sid,
                        .text = proposal.text,
                        .rejoin = proposal.rejoin,
                        .rejects = proposal.rejects,
                        .end = end,
                        .endedAt = endedAt};
  for (const auto& [sid, signature] : proposal.approvals) record.approvers.append(sid);
  return record;
}

bool GroupDraft::failed(std::int64_t now) const { return now - sentAt >= draftLifetime; }

bool GroupDraft::waitsFor(const QString& sid) const {
  return invitees.contains(sid) && !declined.contains(sid) && !outdated.contains(sid) &&
         std::ranges::none_of(accepted, [&](const GroupAccept& accept) { return accept.sid == sid; });
}

// Replaces the members and executed ids instead of merging them. prevAdmins is not touched, so a
// caller that needs the outgoing admins must take admins() first.
void Group::applyInfo(const GroupInfo& info) {
  name = info.name;
  announcement = info.announcement;
  epoch = info.epoch;
  single = info.single;
  members = info.members;
  token = info.relay_auth;
  doneProposals.clear();
  for (const QString& id : info.executed) doneProposals.insert(id);
}

QByteArray Group::gidHash() const { return fromBase64Url(gid.toLatin1()).value_or(QByteArray()); }

OrderedSet<QString> Group::admins() const {
  OrderedSet<QString> sids;
  for (const GroupMember& member : members) {
    if (member.admin) sids.insert(member.sid);
  }
  return sids;
}

bool Group::isAdmin(const QString& sid) const {
  return std::ranges::any_of(members,
                             [&](const GroupMember& member) { return member.sid == sid && member.admin; });
}

bool Group::isMember(const QString& sid) const {
  return std::ranges::any_of(members, [&](const GroupMember& member) { return member.sid == sid; });
}

bool Group::admitsLate(const QString& sid, std::int64_t now) const {
  return creationInvitees.contains(sid) && now < creationInviteExpires && !isMember(sid);
}

void Group::recordProposal(ProposalRecord record) {
  // The cutoff counts from the new record's end, not from the present: a record ended at 6,000,000
  // drops those ended before 816,000 and keeps one ended at exactly 816,000.
  proposalHistory.removeIf([&](const ProposalRecord& old) {
    return old.id == record.id || old.endedAt < record.endedAt - historyKept;
  });
  // Moved only now, since the predicate above still reads the record.
  proposalHistory.prepend(std::move(record));
}

}  // namespace velaro::app::models
