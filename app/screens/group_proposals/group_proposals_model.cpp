/*
 * Feeds the pages of open and ended proposals and starts the votes cast on them. The card lists
 * are rebuilt from the group state at each read. The ids in voting_ are shared by the cards, which
 * show a vote under way, and by vote(), which refuses a second one; changed() follows each time an
 * id enters or leaves the set.
 */
#include "screens/group_proposals/group_proposals_model.h"

#include <QPointer>

#include "group_actions/proposal_texts.h"
#include "l10n/localisation.h"
#include "runtime/detached.h"
#include "screens/group_proposals/proposal_cards.h"
#include "screens/group_proposals/vote_proposal.h"

namespace velaro::app {
namespace {

// Only fills the hint's text; the expiry on a card comes from the proposal itself.
constexpr int kValidDays = 7;
constexpr int kHistoryDays = 60;

}  // namespace

GroupProposalsModel::GroupProposalsModel(AppState& state, UiHost& ui, AccountPtr account,
                                                       GroupPtr group, QObject* parent)
    : QObject(parent),
      state_(state),
      ui_(ui),
      account_(std::move(account)),
      group_(std::move(group)),
      subscription_(state, [this] { emit changed(); }) {}

QString GroupProposalsModel::title() { return t(QStringLiteral("管理提案")); }

QString GroupProposalsModel::historyTitle() { return t(QStringLiteral("历史记录")); }

QString GroupProposalsModel::ruleHint() const { return proposalRuleHint(*group_, kValidDays); }

QString GroupProposalsModel::historyNote() {
  return t(QStringLiteral("结束的提案在本机保留 {p0} 天"), {{QStringLiteral("p0"), QString::number(kHistoryDays)}});
}

QVariantList GroupProposalsModel::proposals() const {
  QVariantList cards;
  for (const models::GroupProposal& proposal : state_.groupState().openProposals(*group_)) {
    cards.append(openProposalCard(state_, account_, group_, proposal, voting_.contains(proposal.id)));
  }
  return cards;
}

QVariantList GroupProposalsModel::history() const {
  QVariantList cards;
  for (const models::ProposalRecord& record : group_->proposalHistory) {
    cards.append(historyCard(state_, account_, group_, record));
  }
  return cards;
}

void GroupProposalsModel::approve(const QString& id) {
  startDetached(vote(id, true), QStringLiteral("approve proposal"));
}

void GroupProposalsModel::reject(const QString& id) {
  startDetached(vote(id, false), QStringLiteral("reject proposal"));
}

// Takes the id by value because the coroutine can outlive the caller's string, which approve() and
// reject() hold only by reference.
QCoro::Task<void> GroupProposalsModel::vote(QString id, bool approve) {
  if (voting_.contains(id)) co_return;
  std::optional<models::GroupProposal> proposal;
  for (const models::GroupProposal& open : state_.groupState().openProposals(*group_)) {
    // A copy, so the vote does not depend on a list that can change while the coroutine is
    // suspended.
    if (open.id == id) proposal = open;
  }
  if (!proposal) co_return;
  // Must come before the first co_await, or a second click could pass the check above.
  voting_.insert(id);
  emit changed();
  // A page closed meanwhile lets the vote finish untouched.
  QPointer<GroupProposalsModel> self(this);
  std::function<bool()> mounted = [self] { return !self.isNull(); };
  QCoro::Task<void> voting = voteProposal(state_, ui_, account_, group_, *proposal, approve, mounted);
  co_await std::move(voting);
  // The model may have been destroyed during the wait, so no member is touched before this check.
  if (!self) co_return;
  // voteProposal() reports a failed vote itself instead of throwing it, so the id is released
  // after a failure or a cancelled dialog too, and the user can vote again.
  voting_.remove(id);
  emit changed();
}

}  // namespace velaro::app

#include "moc_group_proposals_model.cpp"
