#pragma once

#include <functional>

#include "runtime/clock.h"
#include "screens/home/home_model.h"
#include "state/app_state.h"
#include "ui/ui_host.h"

namespace velaro::app {

// What the account, blacklist, recovery-word and move pages run on.
struct AccountPageServices {
  AppState& state;
  UiHost& ui;
  Clock& clock;
  HomeModel& home;
  // Opens the avatar editor of the account; empty: the avatar opens nothing.
  std::function<void(AccountPtr)> editAvatar = {};
};

}  // namespace velaro::app
