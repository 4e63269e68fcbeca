#pragma once

#include "desktop/home/home_model.h"
#include "ui/clipboard.h"
#include "runtime/clock.h"
#include "state/app_state.h"
#include "ui/ui_host.h"

namespace velaro::app {

// What the chat backup pages are given: the state, the window's dialogs,
// the clock of the bubbles, the home whose pane they stand in, and the
// clipboard the thread page copies to.
struct BackupPageServices {
  AppState& state;
  UiHost& ui;
  Clock& clock;
  HomeModel& home;
  Clipboard& clipboard;
};

}  // namespace velaro::app
