/*
 * Shows the newest proposal alert as a banner that goes away by itself. onAlert() copies the alert
 * into shown_, and the texts are built from that copy, so they stay the same proposal's when the
 * notifier is cleared. The timer, a dismissal and a tap all end in hide().
 */
#include "screens/group_proposals/proposal_toast_model.h"

#include "group_actions/proposal_texts.h"
#include "l10n/localisation.h"

namespace velaro::app {

ProposalToastModel::ProposalToastModel(AppState& state, Clock& clock, Open open, QObject* parent)
    : QObject(parent), state_(state), clock_(clock), open_(std::move(open)) {
  connect(&state_.groupState().proposalToast(), &ValueNotifierBase::changed, this, &ProposalToastModel::onAlert);
}

void ProposalToastModel::onAlert() {
  const std::optional<ProposalAnnouncement>& alert = state_.groupState().proposalToast().value();
  // The account and group must be there, because title() and detail() use them without a check of
  // their own.
  if (!alert || !alert->account || !alert->group) return;
  shown_ = alert;
  hideTimer_ = clock_.startTimer(kShownMs, [this] { hide(); });
  emit changed();
}

QString ProposalToastModel::proposalId() const { return shown_ ? shown_->proposal.id : QString(); }

QString ProposalToastModel::title() const {
  if (!shown_) return {};
  return t(QStringLiteral("{p0} 有新的管理提案"), {{QStringLiteral("p0"), shown_->group->name}});
}

QString ProposalToastModel::detail() const {
  if (!shown_) return {};
  const QString proposer = state_.groupState().memberName(shown_->account, shown_->group, shown_->proposal.proposer);
  const QString asked = proposalTitle(state_, shown_->account, shown_->group, shown_->proposal).value_or(QString());
  return proposer + QStringLiteral("：") + asked;
}

void ProposalToastModel::open() {
  // Copied first, since hide() empties shown_; the callback then runs with the banner already
  // gone.
  const std::optional<ProposalAnnouncement> alert = shown_;
  hide();
  if (alert && open_) open_(alert->account, alert->group);
}

void ProposalToastModel::hide() {
  hideTimer_.cancel();
  // With nothing shown there is nothing to announce, so a repeated hide() emits no changed().
  if (!shown_) return;
  shown_.reset();
  emit changed();
}

}  // namespace velaro::app

#include "moc_proposal_toast_model.cpp"
