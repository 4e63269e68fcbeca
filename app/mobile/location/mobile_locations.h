#pragma once

#include "screens/location/window_locations.h"

namespace velaro::app {

// The phone's place pages over the window: the place's own page and
// "发送位置" as a page that fills it.
class MobileLocations final : public LocationViewer, public LocationChooser {
 public:
  explicit MobileLocations(PlacePageServices services) : services_(services) {}

  QCoro::Task<void> showLocation(LocationInfo location) override;
  QCoro::Task<std::optional<LocationInfo>> pickLocation() override;
  // The picker's timers run on it from the next opening on.
  void setClock(Clock& clock) { services_.clock = &clock; }

 private:
  PlacePageServices services_;
};

}  // namespace velaro::app
