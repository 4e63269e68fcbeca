#pragma once

#include "call_screens/room_call_pages.h"
#include "runtime/clock.h"
#include "services/calls/audio_routes.h"
#include "services/calls/call_device.h"
#include "state/app_state.h"
#include "ui/ui_host.h"

namespace velaro::app::calls {

// What a call page works with, over the call service of its kind.
template <typename Service>
struct CallPageServices {
  AppState& state;
  Service& calls;
  CallDevice& device;
  UiHost& ui;
  Clock& clock;
  // Its picker chooses whom to ring more; a 1:1 call grows into a room call there.
  RoomCallPages& rooms;
  // Lists the audio outputs for the speaker button.
  MediaDevices& mediaDevices;
};

}  // namespace velaro::app::calls
