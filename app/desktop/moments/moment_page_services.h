#pragma once

#include "desktop/composer/composer_devices.h"
#include "desktop/desktop_ui_host.h"
#include "desktop/home/home_model.h"
#include "places/location_links.h"
#include "runtime/clock.h"
#include "state/app_state.h"

namespace velaro::app {

// What the moments column and its pane pages work with; all outlive them.
struct MomentPageServices {
  AppState& state;
  DesktopUiHost& ui;
  Clock& clock;
  HomeModel& home;
  FilePicker& picker;
  UrlLauncher& browser;
};

}  // namespace velaro::app
