#pragma once

#include "desktop/desktop_ui_host.h"
#include "desktop/location/location_viewer.h"
#include "ui/clipboard.h"
#include "places/location_links.h"
#include "places/location_settings.h"

namespace velaro::app {

// The window's place dialog, in the dialog layer. The settings, launcher and
// clipboard outlive it; UI thread only.
class DesktopLocations final : public LocationViewer {
 public:
  DesktopLocations(DesktopUiHost& ui, const LocationSettings& settings, UrlLauncher& launcher,
                   Clipboard& clipboard)
      : ui_(ui), settings_(settings), launcher_(launcher), clipboard_(clipboard) {}

  QCoro::Task<void> showLocation(LocationInfo location) override;

 private:
  DesktopUiHost& ui_;
  const LocationSettings& settings_;
  UrlLauncher& launcher_;
  Clipboard& clipboard_;
};

}  // namespace velaro::app
