/*
 * Offers the save dialog as a picker that may outlast this struct, though not the dialog.
 */
#include "screens/chat/pane_services.h"

namespace velaro::app {

media::SaveTargetPicker PaneServices::saveTargetPicker() const {
  return [&dialog = saveDialog](QString name) { return dialog.chooseFile(std::move(name)); };
}

}  // namespace velaro::app
