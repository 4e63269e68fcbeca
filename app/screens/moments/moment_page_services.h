#pragma once

#include "camera/camera.h"
#include "chat_actions/viewer_actions.h"
#include "places/location_links.h"
#include "runtime/clock.h"
#include "screens/composer/composer_devices.h"
#include "screens/home/home_model.h"
#include "screens/kit/window_ui_host.h"
#include "screens/moments/opened_feed_note.h"
#include "state/app_state.h"

namespace velaro::app {

// What the moments column and its pane pages work with; all outlive them.
struct MomentPageServices {
  AppState& state;
  WindowUiHost& ui;
  Clock& clock;
  HomeModel& home;
  FilePicker& picker;
  UrlLauncher& browser;
  OpenedFeedNote& feedNote;
  MediaViewerHost* viewer = nullptr;  // none: pictures and videos do not open
  camera::Camera* camera = nullptr;   // none: pictures come from the gallery only
};

}  // namespace velaro::app
