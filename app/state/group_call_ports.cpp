/*
 * Gives the group call engine its access to accounts, friends, messaging and storage through the
 * application state. Signals to a whole group leave by the group messenger and those to one friend
 * by direct messaging; incoming ones return through the handlers that setSignalHandlers installs.
 * Call notices are kept in a side file of the sub-account. Ports and engine are two bases of a
 * single object, which makeGroupCallEngine hands out as the service. The state, the messaging
 * engine and the clock are passed by reference and must outlive it.
 */
#include "state/group_call_ports.h"

#include "services/calls/group_call_engine.h"
#include "services/calls/webrtc_group_call_media.h"
#include "services/messaging/direct_messaging.h"
#include "services/messaging/group/group_messenger.h"
#include "runtime/detached.h"
#include "runtime/log.h"
#include "state/app_state.h"
#include "store/local_store.h"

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
  // Null covers three cases: the SID is blocked, it is no friend's, or the friend is not ready at
  // the engine's present time. The first friend with the SID decides.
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
    // An empty handler has to clear the slot: wrapped in the lambda it would look set and be
    // called. The room handler needs no unpacking, so it is assigned as it is, empty or not.
    if (group) {
      state_.groupMessenger().onCallSignal = [group = std::move(group)](const messaging::GroupCallSignal& signal) {
        group(signal.account, signal.group, signal.sender, signal.kind, signal.payload, signal.tsMs);
      };
    } else {
      state_.groupMessenger().onCallSignal = nullptr;
    }
    engine_.handlers.roomSignal = std::move(room);
  }
  void keepNotices(const QString& accountSid, models::Json kept) override {
    const AccountPtr account = accountOf(accountSid);
    // The account may be gone by now; its notices are then dropped without an error.
    if (!account) return;
    const models::MasterAccount& identity = account->master();
    // The task is not awaited. A QCoro task starts at once, so the write goes on after this
    // returns, and a failure shows only in the log.
    logTypeOnFailure(
        state_.store().saveSideFile(SideFile::groupCalls, identity.id, account->keys.uid, identity.localKey, kept),
        QStringLiteral("keep group calls failed: "));
  }
  // A failed read is logged and answered with nullopt, so the caller gets no exception and goes on
  // without kept notices.
  QCoro::Task<std::optional<models::Json>> keptNotices(AccountPtr account) override {
    const models::MasterAccount& identity = account->master();
    try {
      auto reading = state_.store().loadSideFile(SideFile::groupCalls, identity.id, account->keys.uid, identity.localKey);
      co_return co_await reading;
    } catch (...) {
      relayLog(QStringLiteral("load group calls failed: ") + logType(std::current_exception()));
    }
    co_return std::nullopt;
  }

 protected:
  // Protected so that the derived class can pass the rooms to its engine base.
  calls::RelayGroupCallRooms& rooms() { return rooms_; }

 private:
  AccountPtr accountOf(const QString& sid) const {
    for (const MasterPtr& identity : state_.masters()) {
      for (const AccountPtr& account : identity->subs) {
        if (account->sid() == sid) return account;
      }
    }
    return nullptr;
  }

  AppState& state_;
  messaging::DirectMessaging& engine_;
  calls::RelayGroupCallRooms rooms_;
};

// The ports are made before the engine and outlive it.
class StateGroupCallEngine final : private StateGroupCallPorts, public calls::GroupCallEngine {
 public:
  // Bases are built in the order of the class's base list, not of the initialisers. With the two
  // swapped there, the engine would receive a host and rooms that do not exist yet.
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
  // Without a factory from the caller, each media object gets a device backend of its own, with
  // the microphone permission asked of the state at that moment. The lambda holds the state by
  // reference and may run long after this returns.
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
