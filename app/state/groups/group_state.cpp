/*
 * Passes the engine's requests for identities, notification, saving and the network check on to
 * the shared AppState, so groups keep no second version of that machinery.
 */
#include "state/groups/group_state.h"

#include "state/app_state.h"

namespace velaro::app {

GroupState::GroupState(AppState& state) : state_(state) {}

QList<models::MasterAccount*> GroupState::identities() const { return state_.identities(); }

void GroupState::notifyListeners() { state_.notifyListeners(); }

void GroupState::markDirty() { state_.markDirty(); }

QCoro::Task<void> GroupState::flush() { return state_.flush(); }

QCoro::Task<void> GroupState::requireNetwork() { return state_.requireNetwork(); }

}  // namespace velaro::app
