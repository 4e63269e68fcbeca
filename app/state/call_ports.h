#pragma once

#include <memory>

#include "runtime/clock.h"
#include "services/calls/call_media.h"
#include "services/calls/call_services.h"

// The 1:1 call service over the application state and the 1:1 messaging
// engine.
namespace velaro::app {

class AppState;
namespace messaging {
class DirectMessaging;
}

// The service owns its ports; it must go before the state's messenger.
// Without a media factory, each call gets the WebRTC media on the machine's devices.
std::unique_ptr<calls::CallService> makeDirectCallService(AppState& state, messaging::DirectMessaging& engine,
                                                          Clock& clock, calls::TurnFetch turnServers,
                                                          calls::CallMediaFactory media = {});

}  // namespace velaro::app
