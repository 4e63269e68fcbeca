#pragma once

#include "desktop/cards/desktop_card_dialogs.h"
#include "desktop/contacts/friend_page_seams.h"
#include "runtime/clock.h"
#include "state/app_state.h"
#include "ui/ui_host.h"

namespace velaro::app {

// What the requests and disconnected pages work with; all of it outlives them.
struct RequestPageServices {
  AppState& state;
  UiHost& ui;
  Clock& clock;
  DesktopCardDialogs& dialogs;
  UserReporter& reports;
};

}  // namespace velaro::app
