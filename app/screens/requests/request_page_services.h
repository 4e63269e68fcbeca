#pragma once

#include "group_info/friend_page_seams.h"
#include "runtime/clock.h"
#include "screens/cards/window_card_dialogs.h"
#include "state/app_state.h"
#include "ui/ui_host.h"

namespace velaro::app {

// What the requests and disconnected pages work with; all of it outlives them.
struct RequestPageServices {
  AppState& state;
  UiHost& ui;
  Clock& clock;
  WindowCardDialogs& dialogs;
  UserReporter& reports;
};

}  // namespace velaro::app
