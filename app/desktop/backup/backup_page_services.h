#pragma once

#include "desktop/home/home_model.h"
#include "desktop/onboarding/desktop_files.h"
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
  TextClipboard& clipboard;
};

}  // namespace velaro::app
