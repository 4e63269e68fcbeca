/*
 * Builds the list of received notes or links for the current account, after checking the same
 * state, home and window host that the moments factories need.
 */
#include "root/application_root.h"

#include "screens/home/home_model.h"
#include "screens/received/received_list_model.h"

namespace velaro::app {

// One factory serves both lists: notes set to true picks Kind::Notes, false picks Kind::Links. Any
// missing dependency gives nullptr.
ReceivedListModel* ApplicationRoot::newReceivedList(QObject* home, bool notes, QObject* page) {
  auto* homeModel = qobject_cast<HomeModel*>(home);
  auto* windowUi = dynamic_cast<WindowUiHost*>(ui_);
  if (!state_ || !state_->current() || !homeModel || !windowUi || !page) return nullptr;
  // previews and notes are plain pointers into objects held elsewhere, so the model must not
  // outlive them.
  const ReceivedListServices services{.state = *state_,
                                      .ui = *windowUi,
                                      .clock = *clock_,
                                      .home = *homeModel,
                                      .browser = browser_,
                                      .previews = &state_->periphery().previews,
                                      .notes = receivedNotes_.get(),
                                      .links = receivedLinksOpening_};
  const auto kind = notes ? ReceivedListModel::Kind::Notes : ReceivedListModel::Kind::Links;
  return handTo(new ReceivedListModel(services, state_->current(), kind), page);
}

}  // namespace velaro::app
