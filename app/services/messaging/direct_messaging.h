#pragma once

#include <cstdint>

#include "runtime/clock.h"
#include "services/messaging/connection_links.h"
#include "relay_client/relay_client.h"
#include "services/messaging/friend_dispatch.h"
#include "services/messaging/friend_requests.h"
#include "services/messaging/handler_slots.h"
#include "services/messaging/inbox_receiver.h"
#include "services/messaging/key_bundles.h"
#include "services/messaging/keybooks.h"
#include "services/messaging/maintenance.h"
#include "services/messaging/messaging_app_state.h"
#include "services/messaging/profiles.h"
#include "services/messaging/referrals.h"
#include "services/messaging/registration.h"
#include "services/messaging/request_receiver.h"
#include "services/messaging/send_path.h"

// The 1:1 side of the messenger: sending, receiving, keys, friends and
// profiles, one part per topic. Held by the Messenger (owned by AppState,
// main thread only) for its whole life; the parts reach each other through
// it. Work still running when it is destroyed must have been awaited or
// cancelled by its owner first.
namespace velaro::app::messaging {

class DirectMessaging {
 public:
  DirectMessaging(MessagingAppState& appState, RelayClient& relayCalls, ConnectionLinks& connections,
                  Clock& timeSource, GroupSystemInbox& groupEngine)
      : state(appState), relay(relayCalls), links(connections), clock(timeSource), groups(groupEngine) {}
  DirectMessaging(const DirectMessaging&) = delete;
  DirectMessaging& operator=(const DirectMessaging&) = delete;

  std::int64_t nowSeconds() const { return clock.nowSeconds(); }
  qint64 nowMs() const { return clock.nowMs(); }

  MessagingAppState& state;
  RelayClient& relay;
  ConnectionLinks& links;
  Clock& clock;
  GroupSystemInbox& groups;
  HandlerSlots handlers;

  SendPath send{*this};
  Keybooks keybooks{*this};
  KeyBundles bundles{*this};
  FriendRequests requests{*this};
  RequestReceiver requestReceiver{*this};
  FriendDispatch dispatch{*this};
  InboxReceiver inbox{*this};
  Profiles profiles{*this};
  Referrals referrals{*this};
  Maintenance maintenance{*this};
  Registration registration{*this};
};

}  // namespace velaro::app::messaging
