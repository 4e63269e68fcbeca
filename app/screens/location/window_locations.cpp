/*
 * Builds the models of the place dialogs and awaits them in the window's dialog layer. Each model
 * has the UI host as its parent.
 */
#include "screens/location/window_locations.h"

#include "screens/location/location_dialog_model.h"

namespace velaro::app {

QCoro::Task<std::optional<LocationInfo>> pickLocationIn(PlacePageServices services,
                                                        LocationPickerDialogModel::Form form) {
  auto* picker = new LocationPickerDialogModel(services.sources.location, services.sources.places, *services.clock,
                                               &services.ui, form);
  const std::optional<QVariant> chosen = co_await services.ui.show(picker);
  // Closed without a choice; this is kept apart from a LocationInfo with default values.
  if (!chosen) co_return std::nullopt;
  co_return chosen->value<LocationInfo>();
}

QCoro::Task<void> WindowLocations::showLocation(LocationInfo location) {
  // Made before the next statement moves location away.
  QList<MapOpener> openers = mapOpeners(location, services_.settings, services_.launcher);
  auto* dialog = new LocationDialogModel(std::move(location), std::move(openers), services_.clipboard, services_.ui,
                                         &services_.ui);
  co_await services_.ui.show(dialog);
}

QCoro::Task<std::optional<LocationInfo>> WindowLocations::pickLocation() {
  // The services are copied into the task, so a later setClock affects only pickers opened after
  // it.
  return pickLocationIn(services_, LocationPickerDialogModel::Form::dialog);
}

}  // namespace velaro::app
