#pragma once

#include "places/location_links.h"
#include "ui/ui_host.h"

namespace velaro::app {

// Runs a map application's opener, detached, and says "无法打开地图" when it
// cannot. The opener is copied, so the launch may outlive the screen that
// asked; the window's UI host outlives both.
void launchPlaceOpener(MapOpener opener, UiHost& ui);

}  // namespace velaro::app
