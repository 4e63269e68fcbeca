#pragma once

#include "camera/camera.h"
#include "chat_actions/viewer_actions.h"
#include "desktop/composer/composer_devices.h"
#include "desktop/desktop_ui_host.h"
#include "desktop/home/home_model.h"
#include "desktop/moments/opened_feed_note.h"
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
  OpenedFeedNote& feedNote;
  MediaViewerHost* viewer = nullptr;  // none: pictures and videos do not open
  camera::Camera* camera = nullptr;   // none: pictures come from the gallery only
};

}  // namespace velaro::app
