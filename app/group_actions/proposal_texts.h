#pragma once

#include <QString>
#include <optional>

#include "models/groups.h"
#include "state/app_state.h"

// The texts of admin approvals: how many admins must agree in a group, and
// what a proposal asks for.
namespace velaro::app {

// 1 in a single-admin group, else 3.
int approvalsNeeded(const models::Group& group);

QString needApprovalHint(const models::Group& group);
QString inviteProposalHint(const models::Group& group);
QString dissolveHint(const models::Group& group);
QString proposalRuleHint(const models::Group& group, int days);

// The title of a proposal of this kind about the member (named as the
// group names them) or with this text; none for a kind without one.
std::optional<QString> proposalTitleOf(const AppState& state, const AccountPtr& account,
                                       const GroupPtr& group, models::ProposalType type, bool rejoin,
                                       const QString& sid, const QString& text);
std::optional<QString> proposalTitle(const AppState& state, const AccountPtr& account, const GroupPtr& group,
                                     const models::GroupProposal& proposal);

}  // namespace velaro::app
