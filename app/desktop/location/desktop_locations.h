#pragma once

#include "desktop/desktop_ui_host.h"
#include "desktop/location/location_chooser.h"
#include "desktop/location/location_viewer.h"
#include "ui/clipboard.h"
#include "places/location_links.h"
#include "places/location_settings.h"
#include "places/location_source.h"
#include "places/places.h"

namespace velaro::app {

// Where the device is and what lies around it: the position source and the
// place look-ups the picker asks.
struct PlaceSources {
  LocationSource& location;
  PlacesService& places;
};

// The window's place dialog and place picker, in the dialog layer. The
// settings, launcher, clipboard, sources and clock outlive it; UI thread only.
class DesktopLocations final : public LocationViewer, public LocationChooser {
 public:
  DesktopLocations(DesktopUiHost& ui, const LocationSettings& settings, UrlLauncher& launcher,
                   Clipboard& clipboard, PlaceSources sources, Clock& clock)
      : ui_(ui), settings_(settings), launcher_(launcher), clipboard_(clipboard), sources_(sources), clock_(&clock) {}

  QCoro::Task<void> showLocation(LocationInfo location) override;
  QCoro::Task<std::optional<LocationInfo>> pickLocation() override;
  // The picker's timers run on it from the next opening on.
  void setClock(Clock& clock) { clock_ = &clock; }

 private:
  DesktopUiHost& ui_;
  const LocationSettings& settings_;
  UrlLauncher& launcher_;
  Clipboard& clipboard_;
  PlaceSources sources_;
  Clock* clock_;
};

}  // namespace velaro::app
