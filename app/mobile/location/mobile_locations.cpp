/*
 * Shows a place as a page of its own, or has the user pick one, on the services handed in at
 * construction; both calls are coroutines their caller awaits.
 */
#include "mobile/location/mobile_locations.h"

#include "mobile/location/location_page_model.h"
#include "places/location_view.h"

namespace velaro::app {

QCoro::Task<void> MobileLocations::showLocation(LocationInfo location) {
  // The openers and the share text are read from location first, because the page's construction
  // below moves it away.
  QList<MapOpener> openers = mapOpeners(location, services_.settings, services_.launcher);
  QString shareText = locationShareText(location, services_.settings);
  auto* page = new LocationPageModel(std::move(location), std::move(openers), std::move(shareText),
                                     {.source = services_.sources.location,
                                      .ui = services_.ui,
                                      .clipboard = services_.clipboard,
                                      .launcher = services_.launcher},
                                     &services_.ui);
  co_await services_.ui.show(page);
}

QCoro::Task<std::optional<LocationInfo>> MobileLocations::pickLocation() {
  return pickLocationIn(services_, LocationPickerDialogModel::Form::page);
}

}  // namespace velaro::app
