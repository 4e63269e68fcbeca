#include "state/group_call_ports.h"

#include "services/calls/group_call_engine.h"
#include "services/calls/webrtc_group_call_media.h"
#include "services/messaging/direct_messaging.h"
#include "services/messaging/group/group_messenger.h"
#include "state/app_state.h"

namespace velaro::app {

namespace {

class StateGroupCallPorts : public calls::GroupCallHost {
 public:
  StateGroupCallPorts(AppState& state, messaging::DirectMessaging& engine, RelayClient& relay)
      : state_(state), engine_(engine), rooms_(relay) {}

  bool isLocalAccount(const QString& sid) const override { return state_.isLocalAccount(sid); }
  void notifyState() override { state_.notifyListeners(); }
  // Desktops do not vibrate.
  void buzz() override {}
  FriendPtr reachableFriend(const AccountPtr& account, const QString& sid) const override {
    if (account->isBlocked(sid)) return nullptr;
    for (const FriendPtr& contact : account->friends) {
      if (contact->sid == sid) return contact->ready(engine_.nowSeconds()) ? contact : nullptr;
    }
    return nullptr;
  }
  QCoro::Task<void> sendGroupSignal(AccountPtr account, GroupPtr group, QString kind, QByteArray payload) override {
    auto sending = state_.groupMessenger()._sendSystem(std::move(account), std::move(group), std::move(kind),
                                                       std::move(payload));
    co_await sending;
  }
  QCoro::Task<void> sendRoomSignal(AccountPtr account, FriendPtr contact, QString kind, QByteArray payload) override {
    auto sending = engine_.send.sendSystemByMk(std::move(account), std::move(contact), std::move(kind),
                                               std::move(payload), std::nullopt, std::nullopt);
    co_await sending;
  }
  void setSignalHandlers(calls::GroupSignalHandler group, calls::RoomSignalHandler room) override {
    if (group) {
      state_.groupMessenger().onCallSignal = [group = std::move(group)](const messaging::GroupCallSignal& signal) {
        group(signal.account, signal.group, signal.sender, signal.kind, signal.payload, signal.tsMs);
      };
    } else {
      state_.groupMessenger().onCallSignal = nullptr;
    }
    engine_.handlers.roomSignal = std::move(room);
  }

 protected:
  calls::RelayGroupCallRooms& rooms() { return rooms_; }

 private:
  AppState& state_;
  messaging::DirectMessaging& engine_;
  calls::RelayGroupCallRooms rooms_;
};

// The ports are made before the engine and outlive it.
class StateGroupCallEngine final : private StateGroupCallPorts, public calls::GroupCallEngine {
 public:
  StateGroupCallEngine(AppState& state, messaging::DirectMessaging& engine, RelayClient& relay, Clock& clock,
                       calls::TurnFetch turnServers, calls::GroupCallMediaFactory media)
      : StateGroupCallPorts(state, engine, relay),
        GroupCallEngine(*this, rooms(), clock, std::move(turnServers), std::move(media)) {}
};

}  // namespace

std::unique_ptr<calls::GroupCallService> makeGroupCallEngine(AppState& state, messaging::DirectMessaging& engine,
                                                             RelayClient& relay, Clock& clock,
                                                             calls::TurnFetch turnServers,
                                                             calls::GroupCallMediaFactory media) {
  if (!media) {
    media = [&state] {
      return std::make_unique<calls::WebRtcGroupCallMedia>(
          std::make_shared<calls::DeviceRtcBackend>(state.micPermission()));
    };
  }
  return std::make_unique<StateGroupCallEngine>(state, engine, relay, clock, std::move(turnServers),
                                                std::move(media));
}

}  // namespace velaro::app
