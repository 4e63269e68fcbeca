#pragma once

#include <memory>

#include "runtime/clock.h"
#include "services/calls/call_services.h"

// The 1:1 call service over the application state and the 1:1 messaging
// engine.
namespace velaro::app {

class AppState;
namespace messaging {
class DirectMessaging;
}

// The service owns its ports; it must go before the state's messenger.
std::unique_ptr<calls::CallService> makeDirectCallService(AppState& state, messaging::DirectMessaging& engine,
                                                          Clock& clock, calls::TurnFetch turnServers);

}  // namespace velaro::app
