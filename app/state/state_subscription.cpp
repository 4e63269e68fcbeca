#include "state/state_subscription.h"

namespace velaro::app {

StateSubscription::StateSubscription(AppState& state, std::function<void()> onChange)
    : state_(&state), id_(state.addListener(std::move(onChange))) {}

StateSubscription::~StateSubscription() {
  if (state_) state_->removeListener(id_);
}

}  // namespace velaro::app
