#pragma once

#include "places/location_settings.h"
#include "ui/host_handover.h"

namespace velaro::app {

// The map and place services the host named at launch, as the places take
// them. A service the user put on this machine may be reached there.
LocationSettings placeSettingsOfLaunch(const LaunchSettings& launch);

}  // namespace velaro::app
