/*
 * Connects the call service to the application. An adapter answers the service's questions from
 * AppState and sends its signals through the messaging engine, and makeDirectCallService returns
 * adapter and service as one object. Incoming signals travel the other way, through the handler
 * set on the engine. State, engine and clock are borrowed by reference and must outlive the
 * service.
 */
#include "state/call_ports.h"

#include <algorithm>

#include "services/calls/call_notes.h"
#include "services/calls/direct_call_service.h"
#include "services/calls/webrtc_call_media.h"
#include "services/messaging/direct_messaging.h"
#include "services/messaging/messenger.h"
#include "state/app_state.h"

namespace velaro::app {

namespace {

class StateCallPorts : public calls::CallHost, public calls::CallSignalLink {
 public:
  StateCallPorts(AppState& state, messaging::DirectMessaging& engine) : state_(state), engine_(engine) {}

  bool isLocalAccount(const QString& sid) const override { return state_.isLocalAccount(sid); }
  // Looks for this very account object in each identity's subs rather than comparing sids, so one
  // that was removed no longer counts.
  bool holdsAccount(const AccountPtr& account) const override {
    return std::ranges::any_of(
        state_.masters(), [&account](const MasterPtr& identity) { return identity->subs.contains(account); });
  }
  bool inBackground() const override { return state_.inBackground(); }
  void addCallNote(const AccountPtr& account, const FriendPtr& contact,
                   const models::CallNote& note) override {
    state_.addSystemNote(account, contact, callNoteSummary(note), note, std::nullopt);
  }
  void addCallLog(const AccountPtr& account, const models::CallLog& entry) override {
    state_.addCallLog(*account, entry);
  }
  // Desktops do not vibrate.
  void buzz() override {}
  // The returned number is the key for removeChangeListener, so the caller has to keep it.
  int addChangeListener(std::function<void()> listener) override {
    return state_.addListener(std::move(listener));
  }
  void removeChangeListener(int id) override { state_.removeListener(id); }

  QCoro::Task<QString> sendSignal(AccountPtr account, FriendPtr contact, QString kind, QByteArray payload,
                                  std::optional<QString> id,
                                  std::optional<messaging::PushKind> push) override {
    return engine_.send.sendSystemByMk(std::move(account), std::move(contact), std::move(kind),
                                       std::move(payload), std::move(id), push);
  }
  QCoro::Task<void> suspend() override { return state_.messenger()->suspend(); }
  // The engine has one slot for this handler, so setting it replaces the one before.
  void setSignalHandler(calls::CallSignalHandler handler) override {
    engine_.handlers.callSignal = std::move(handler);
  }

 private:
  AppState& state_;
  messaging::DirectMessaging& engine_;
};

// The ports are made before the service and outlive it.
class StateDirectCallService final : private StateCallPorts, public calls::DirectCallService {
 public:
  StateDirectCallService(AppState& state, messaging::DirectMessaging& engine, Clock& clock,
                         calls::TurnFetch turnServers, calls::CallMediaFactory media)
      : StateCallPorts(state, engine),
        DirectCallService(*this, *this, clock, std::move(turnServers), std::move(media)) {}
};

}  // namespace

std::unique_ptr<calls::CallService> makeDirectCallService(AppState& state, messaging::DirectMessaging& engine,
                                                          Clock& clock, calls::TurnFetch turnServers,
                                                          calls::CallMediaFactory media) {
  // An empty factory is replaced by one that makes a new media object each time it is called and
  // reads micPermission() at that moment, not when the service is made.
  if (!media) {
    media = [&state, &clock] {
      return std::make_unique<calls::WebRtcCallMedia>(
          clock, calls::WebRtcCallMediaSettings{
                     .backend = std::make_shared<calls::DeviceRtcBackend>(state.micPermission())});
    };
  }
  return std::make_unique<StateDirectCallService>(state, engine, clock, std::move(turnServers), std::move(media));
}

}  // namespace velaro::app
