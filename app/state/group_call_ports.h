#pragma once

#include <memory>

#include "runtime/clock.h"
#include "services/calls/call_services.h"
#include "services/calls/group_call_media.h"

// The group call engine over the application state, its two messaging
// engines and the relay's call rooms.
namespace velaro::app {

class AppState;
class RelayClient;
namespace messaging {
class DirectMessaging;
}

// The service owns its ports; it must go before the state's messengers.
std::unique_ptr<calls::GroupCallService> makeGroupCallEngine(AppState& state, messaging::DirectMessaging& engine,
                                                             RelayClient& relay, Clock& clock,
                                                             calls::TurnFetch turnServers,
                                                             calls::GroupCallMediaFactory media = {});

}  // namespace velaro::app
