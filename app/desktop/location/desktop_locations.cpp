/*
 * Creates the place dialog or the picker, shows it through the UI host and waits for it to end. A
 * picker's result comes back as a QVariant and leaves here as a LocationInfo.
 */
#include "desktop/location/desktop_locations.h"

#include "desktop/location/location_dialog_model.h"
#include "desktop/location/location_picker_dialog_model.h"

namespace velaro::app {

QCoro::Task<void> DesktopLocations::showLocation(LocationInfo location) {
  // Must come before the dialog is built, which moves location away.
  QList<MapOpener> openers = mapOpeners(location, settings_, launcher_);
  auto* dialog = new LocationDialogModel(std::move(location), std::move(openers), clipboard_, ui_, &ui_);
  co_await ui_.show(dialog);
}

QCoro::Task<std::optional<LocationInfo>> DesktopLocations::pickLocation() {
  auto* dialog = new LocationPickerDialogModel(sources_.location, sources_.places, *clock_, &ui_);
  const std::optional<QVariant> chosen = co_await ui_.show(dialog);
  if (!chosen) co_return std::nullopt;
  co_return chosen->value<LocationInfo>();
}

}  // namespace velaro::app
