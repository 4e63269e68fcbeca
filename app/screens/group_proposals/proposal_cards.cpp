/*
 * Turns open and ended proposals into maps of finished texts and flags, so the pages need no rules
 * of their own. Both builders start from cardHead(), which gives the keys they share, and then
 * insert what differs. Members are stored as sids and get their names from the group state each
 * time a card is built.
 */
#include "screens/group_proposals/proposal_cards.h"

#include <QStringList>

#include "group_actions/group_helpers.h"
#include "group_actions/proposal_texts.h"
#include "l10n/localisation.h"

namespace velaro::app {
namespace {

// The key goes to t() with its placeholder still in it and p0 as an argument, so a translation may
// place the name anywhere. For "Ann", u"{p0} 拒绝" reads "Ann 拒绝" when untranslated.
QString named(const char16_t* key, const QString& p0) {
  return t(QString::fromUtf16(key), {{QStringLiteral("p0"), p0}});
}

QString joinedNames(const AppState& state, const AccountPtr& account, const GroupPtr& group,
                    const QList<QString>& sids) {
  QStringList names;
  for (const QString& sid : sids) names.append(state.groupState().memberName(account, group, sid));
  return names.join(QStringLiteral("、"));
}

// One line per rejecting member, in the map's order. An empty reason picks the short text, as
// otherwise the line would end in a bare colon; "Ann" with the reason "spam" gives "Ann 拒绝：spam".
QStringList rejectLines(const AppState& state, const AccountPtr& account, const GroupPtr& group,
                        const models::OrderedMap<QString, QString>& rejects) {
  QStringList lines;
  for (const auto& [sid, reason] : rejects) {
    const QString name = state.groupState().memberName(account, group, sid);
    lines.append(reason.isEmpty() ? named(u"{p0} 拒绝", name)
                                  : t(QStringLiteral("{p0} 拒绝：{p1}"),
                                      {{QStringLiteral("p0"), name}, {QStringLiteral("p1"), reason}}));
  }
  return lines;
}

// The title, the announcement under an announce proposal and the proposer.
QVariantMap cardHead(const AppState& state, const AccountPtr& account, const GroupPtr& group,
                     const QString& id, const QString& title, models::ProposalType type, const QString& text,
                     const QString& proposer) {
  // The flag separates two cases the text alone would blur: other proposal types get an empty
  // announcement, while an announce proposal without text gets "暂无公告".
  const bool announce = type == models::ProposalType::announce;
  return {{QStringLiteral("id"), id},
          {QStringLiteral("title"), title},
          {QStringLiteral("hasAnnouncement"), announce},
          {QStringLiteral("announcement"), !announce ? QString() : text.isEmpty() ? t(QStringLiteral("暂无公告")) : text},
          {QStringLiteral("proposer"), named(u"{p0} 发起", state.groupState().memberName(account, group, proposer))}};
}

}  // namespace

QVariantMap openProposalCard(const AppState& state, const AccountPtr& account, const GroupPtr& group,
                             const models::GroupProposal& proposal, bool voting) {
  const QString me = account->sid();
  // Both the count and the joined names use this one list, so the number on the card matches the
  // names shown. With two approvers where three are needed, the count reads "同意 2/3".
  const QList<QString> approvers = proposal.approvers(*group);
  QString myVote;
  // An approval is looked up first, so it wins should the sid stand in both maps; neither leaves
  // the text empty.
  if (proposal.approvals.contains(me)) {
    myVote = t(QStringLiteral("你已同意"));
  } else if (proposal.rejects.contains(me)) {
    myVote = t(QStringLiteral("你已拒绝"));
  }
  QVariantMap card = cardHead(state, account, group, proposal.id,
                              proposalTitle(state, account, group, proposal).value_or(QString()), proposal.type,
                              proposal.text, proposal.proposer);
  card.insert(QStringLiteral("expires"), named(u"有效期至 {p0}", shortDateTime(proposal.expires)));
  card.insert(QStringLiteral("count"), t(QStringLiteral("同意 {p0}/{p1}"),
                                         {{QStringLiteral("p0"), QString::number(approvers.size())},
                                          {QStringLiteral("p1"), QString::number(approvalsNeeded(*group))}}));
  card.insert(QStringLiteral("approvers"), joinedNames(state, account, group, approvers));
  card.insert(QStringLiteral("rejects"), rejectLines(state, account, group, proposal.rejects));
  // Needs a usable group, an admin and no vote of mine so far. A vote under way is not part of
  // this test, so canVote can still be true meanwhile and the page has to look at voting as well.
  card.insert(QStringLiteral("canVote"), groupUsable(*group) && group->isAdmin(me) && !proposal.votedBy(me));
  card.insert(QStringLiteral("voting"), voting);
  card.insert(QStringLiteral("myVote"), myVote);
  return card;
}

QVariantMap historyCard(const AppState& state, const AccountPtr& account, const GroupPtr& group,
                        const models::ProposalRecord& record) {
  // Any end other than executed is shown as expired, in the tag as well as in the text with the
  // time.
  const bool executed = record.end == models::ProposalEnd::executed;
  // A record keeps the proposal's parts rather than a GroupProposal, so the title is built from
  // those fields. When none can be built the card gets an empty title.
  const QString title =
      proposalTitleOf(state, account, group, record.type, record.rejoin, record.sid, record.text).value_or(QString());
  QVariantMap card = cardHead(state, account, group, record.id, title, record.type, record.text, record.proposer);
  card.insert(QStringLiteral("executed"), executed);
  card.insert(QStringLiteral("endTag"), t(executed ? QStringLiteral("已通过") : QStringLiteral("已过期")));
  card.insert(QStringLiteral("ended"),
              named(executed ? u"{p0} 执行" : u"{p0} 过期", shortDateTime(record.endedAt)));
  // Unlike on the open card, the label "同意：" is part of the text here, so an empty list must skip
  // it or the label would stand alone.
  card.insert(QStringLiteral("approvers"),
              record.approvers.isEmpty()
                  ? QString()
                  : named(u"同意：{p0}", joinedNames(state, account, group, record.approvers)));
  card.insert(QStringLiteral("rejects"), rejectLines(state, account, group, record.rejects));
  return card;
}

}  // namespace velaro::app
