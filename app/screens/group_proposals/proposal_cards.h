#pragma once

#include <QSet>
#include <QVariantMap>

#include "state/app_state.h"

// What the proposal cards show, as maps for the pages.
namespace velaro::app {

// An open proposal: id, title, hasAnnouncement, announcement, proposer,
// expires, count ("同意 n/m"), approvers (joined names, empty without),
// rejects (one line each), canVote, voting (my vote under way) and myVote
// ("你已同意", "你已拒绝" or empty).
QVariantMap openProposalCard(const AppState& state, const AccountPtr& account, const GroupPtr& group,
                             const models::GroupProposal& proposal, bool voting);

// An ended proposal: id, title, executed, endTag, hasAnnouncement,
// announcement, proposer, ended, approvers ("同意：…", empty without) and
// rejects.
QVariantMap historyCard(const AppState& state, const AccountPtr& account, const GroupPtr& group,
                        const models::ProposalRecord& record);

}  // namespace velaro::app
