/*
 * Ties one callback to state changes and to language switches for as long as the object lives, and
 * undoes both in the destructor.
 */
#include "state/state_subscription.h"

#include "l10n/localisation.h"

namespace velaro::app {

StateSubscription::StateSubscription(AppState& state, std::function<void()> onChange)
    : state_(&state),
      id_(state.addListener(onChange)),
      languageSwitch_(QObject::connect(&currentLangChanged(), &ChangeCounter::changed, std::move(onChange))) {}

StateSubscription::~StateSubscription() {
  QObject::disconnect(languageSwitch_);
  if (state_) state_->removeListener(id_);
}

}  // namespace velaro::app
