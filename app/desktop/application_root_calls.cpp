/*
 * Builds the calls column's model for the current account, or returns null when the state,
 * account, home model or page is lacking.
 */
#include "desktop/application_root.h"

#include "desktop/calls/calls_pane_model.h"
#include "desktop/home/home_model.h"

namespace velaro::app {

QObject* ApplicationRoot::newCalls(QObject* home, QObject* page) {
  auto* homeModel = qobject_cast<HomeModel*>(home);
  if (!state_ || !state_->current() || !homeModel || !page) return nullptr;
  return handTo(new CallsPaneModel(*state_, *ui_, *clock_, *homeModel, *callPages_, state_->current()), page);
}

}  // namespace velaro::app
