#pragma once

#include "places/location_links.h"
#include "places/location_settings.h"
#include "places/location_source.h"
#include "places/location_viewer.h"
#include "places/places.h"
#include "screens/kit/window_ui_host.h"
#include "screens/location/location_chooser.h"
#include "screens/location/location_picker_dialog_model.h"
#include "ui/clipboard.h"

namespace velaro::app {

// Where the device is and what lies around it: the position source and the
// place look-ups the picker asks.
struct PlaceSources {
  LocationSource& location;
  PlacesService& places;
};

// What the window's place dialogs and pages work with. The settings,
// launcher, clipboard, sources and clock outlive them; UI thread only.
struct PlacePageServices {
  WindowUiHost& ui;
  const LocationSettings& settings;
  UrlLauncher& launcher;
  Clipboard& clipboard;
  PlaceSources sources;
  Clock* clock;
};

// "发送位置" in the window's dialog layer, in the form given; none when the
// user closed it without a place.
QCoro::Task<std::optional<LocationInfo>> pickLocationIn(PlacePageServices services,
                                                        LocationPickerDialogModel::Form form);

// The window's place dialog and place picker, in the dialog layer.
class WindowLocations final : public LocationViewer, public LocationChooser {
 public:
  explicit WindowLocations(PlacePageServices services) : services_(services) {}

  QCoro::Task<void> showLocation(LocationInfo location) override;
  QCoro::Task<std::optional<LocationInfo>> pickLocation() override;
  // The picker's timers run on it from the next opening on.
  void setClock(Clock& clock) { services_.clock = &clock; }

 private:
  PlacePageServices services_;
};

}  // namespace velaro::app
