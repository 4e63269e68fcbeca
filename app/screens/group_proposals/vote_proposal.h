#pragma once

#include <qcoro/qcorotask.h>

#include <functional>

#include "state/app_state.h"
#include "ui/ui_host.h"

namespace velaro::app {

// My vote on an open proposal. A rejection first asks for an optional
// reason and sends nothing when that is cancelled. A refusal or failure
// shows its snack while the page that voted is still up (mounted()).
QCoro::Task<void> voteProposal(AppState& state, UiHost& ui, AccountPtr account, GroupPtr group,
                               models::GroupProposal proposal, bool approve, std::function<bool()> mounted);

}  // namespace velaro::app
