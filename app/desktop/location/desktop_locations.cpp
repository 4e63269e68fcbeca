#include "desktop/location/desktop_locations.h"

#include "desktop/location/location_dialog_model.h"

namespace velaro::app {

QCoro::Task<void> DesktopLocations::showLocation(LocationInfo location) {
  QList<MapOpener> openers = mapOpeners(location, settings_, launcher_);
  auto* dialog = new LocationDialogModel(std::move(location), std::move(openers), clipboard_, ui_, &ui_);
  co_await ui_.show(dialog);
}

}  // namespace velaro::app
