/*
 * Turns the stored fields of an invitation into one translated line and a flag telling whether it
 * still goes on. The checks run in a fixed order and the first that applies decides, so an
 * outdated client outranks everything else. Without a proposal the invitation's own age counts;
 * with one, the proposal's expiry does.
 */
#include "group_info/invite_progress.h"

#include "group_actions/proposal_texts.h"
#include "l10n/localisation.h"

namespace velaro::app {
namespace {

// An unanswered invitation stands for a week.
constexpr std::int64_t kInviteLifetimeSeconds = 604'800;

InviteProgress progress(const char* text, bool underWay) { return {t(QString::fromUtf8(text)), underWay}; }

}  // namespace

InviteProgress inviteProgress(const models::Group& group, const models::MemberInvite& invite, std::int64_t now) {
  if (invite.outdated) return progress("对方版本过旧，需升级到新版", false);
  if (invite.welcome || invite.committer) return progress("已通过，正在发送入群信息", true);
  if (!invite.proposalId) {
    if (invite.keyPackage) return progress("对方已同意，正在发起提案", true);
    // With at = 1,000 the invitation still waits at now = 605,799 and has expired at 605,800.
    if (now - invite.at < kInviteLifetimeSeconds) return progress("已邀请，等对方同意", true);
    return progress("邀请已过期", false);
  }
  const models::GroupProposal* proposal = group.proposals.find(*invite.proposalId);
  // A proposal no longer in the group reads the same as one whose expiry has come.
  if (!proposal || now >= proposal->expires) return progress("提案已失效", false);
  const QString text = t(QStringLiteral("等管理员同意 {p0}/{p1}"),
                         {{QStringLiteral("p0"), QString::number(proposal->approvers(group).size())},
                          {QStringLiteral("p1"), QString::number(approvalsNeeded(group))}});
  return {text, true};
}

const models::MemberInvite* latestInvite(const models::Group& group, const QString& sid) {
  // Searched from the back, so a newer entry hides older ones for the same SID. The pointer leads
  // into group.invites and is valid only while that element stays in place.
  for (auto it = group.invites.crbegin(); it != group.invites.crend(); ++it) {
    if (it->sid == sid) return &*it;
  }
  return nullptr;
}

}  // namespace velaro::app
