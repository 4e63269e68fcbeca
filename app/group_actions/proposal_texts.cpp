/*
 * Builds the translated sentences about admin approval and the titles of proposals. The hints take
 * their number from approvalsNeeded(), so the rule and its wording change together.
 * proposalTitle() unpacks a stored proposal for proposalTitleOf(), which also serves callers that
 * have just the parts.
 */
#include "group_actions/proposal_texts.h"

#include "l10n/localisation.h"

namespace velaro::app {
namespace {

// The key is the source sentence with its {p0} still in place; the count is passed beside it, so
// one translation serves every number.
QString counted(const char16_t* key, int count) {
  return t(QString::fromUtf16(key), {{QStringLiteral("p0"), QString::number(count)}});
}

}  // namespace

int approvalsNeeded(const models::Group& group) { return group.single ? 1 : 3; }

QString needApprovalHint(const models::Group& group) {
  if (group.single) return t(QStringLiteral("需要 1 名管理员同意。"));
  return counted(u"需要 {p0} 名管理员同意。", approvalsNeeded(group));
}

QString inviteProposalHint(const models::Group& group) {
  if (group.single) return t(QStringLiteral("好友同意后会发起入群提案，1 名管理员同意后入群。"));
  return counted(u"好友同意后会发起入群提案，{p0} 名管理员同意后入群。", approvalsNeeded(group));
}

QString dissolveHint(const models::Group& group) {
  if (group.single)
    return t(QStringLiteral("需要 1 名管理员同意。解散后所有成员都不能再收发消息，不能恢复。"));
  return counted(u"需要 {p0} 名管理员同意。解散后所有成员都不能再收发消息，不能恢复。",
                 approvalsNeeded(group));
}

QString proposalRuleHint(const models::Group& group, int days) {
  const QString dayCount = QString::number(days);
  // The placeholders differ between the two sentences. With 7 days, a single-admin group gets p0 =
  // 7, while other groups get p0 = 3 for the votes and p1 = 7 for the days.
  if (group.single) {
    return t(QStringLiteral(
                 "至少 1 名管理员同意后执行，{p0} 天内没有管理员同意则作废。拒绝票只做展示，不影响计票。"),
             {{QStringLiteral("p0"), dayCount}});
  }
  return t(
      QStringLiteral("至少 {p0} 名管理员同意后执行，{p1} 天内不满 {p0} 票作废。拒绝票只做展示，不影响计票。"),
      {{QStringLiteral("p0"), QString::number(approvalsNeeded(group))}, {QStringLiteral("p1"), dayCount}});
}

std::optional<QString> proposalTitleOf(const AppState& state, const AccountPtr& account,
                                       const GroupPtr& group, models::ProposalType type, bool rejoin,
                                       const QString& sid, const QString& text) {
  using models::ProposalType;
  const auto named = [&](const char16_t* key) {
    return t(QString::fromUtf16(key), {{QStringLiteral("p0"), state.groupState().memberName(account, group, sid)}});
  };
  switch (type) {
    case ProposalType::addMember:
      // rejoin matters for this type alone; the other titles ignore it.
      return rejoin ? named(u"{p0} 换设备后重新入群") : named(u"邀请 {p0} 入群");
    case ProposalType::removeMember:
      return named(u"移除 {p0}");
    case ProposalType::appointAdmin:
      return named(u"设 {p0} 为管理员");
    case ProposalType::revokeAdmin:
      return named(u"取消 {p0} 的管理员");
    case ProposalType::rename:
      // The new name is part of the title, whereas an announcement's text is not shown in its
      // title.
      return t(QStringLiteral("群名改为「{p0}」"), {{QStringLiteral("p0"), text}});
    case ProposalType::announce:
      return t(QStringLiteral("修改群公告"));
    case ProposalType::dissolve:
      return t(QStringLiteral("解散群"));
  }
  // Reached by a type value that no case above handles.
  return std::nullopt;
}

std::optional<QString> proposalTitle(const AppState& state, const AccountPtr& account, const GroupPtr& group,
                                     const models::GroupProposal& proposal) {
  return proposalTitleOf(state, account, group, proposal.type, proposal.rejoin, proposal.sid, proposal.text);
}

}  // namespace velaro::app
