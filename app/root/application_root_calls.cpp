/*
 * Builds the models for the calls list and for the page that starts a new call, both for the
 * current sub-account, and returns null when a required object is missing.
 */
#include "root/application_root.h"

#include "mobile/calls/new_call_page_model.h"
#include "screens/calls/calls_pane_list_model.h"
#include "screens/home/home_model.h"

namespace velaro::app {

CallsPaneListModel* ApplicationRoot::newCalls(QObject* home, QObject* page) {
  auto* homeModel = qobject_cast<HomeModel*>(home);
  if (!state_ || !state_->current() || !homeModel || !page) return nullptr;
  return handTo(new CallsPaneListModel(*state_, *ui_, *clock_, *homeModel, *callPages_, state_->current()), page);
}

NewCallPageModel* ApplicationRoot::newCallPage(bool video, QObject* page) {
  if (!state_ || !state_->current() || !page) return nullptr;
  // The page receives both call layers, direct and group, so it can start either kind of call;
  // video is passed through unchanged.
  return handTo(new NewCallPageModel(*state_, *ui_, {.direct = *callPages_, .group = *groupCallLayer_},
                                     state_->current(), video),
                page);
}

}  // namespace velaro::app
