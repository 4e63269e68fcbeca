#pragma once

#include <QStringList>
#include <map>
#include <memory>
#include <optional>

#include "relay_client/one_shot.h"
#include "runtime/errors.h"
#include "services/calls/call_services.h"
#include "state/app_state.h"

// A 1:1 call service whose call the test sets, noting every operation it
// is asked for; an operation can be held until the test lets it go, or
// fail.
namespace velaro::app::testing {

class HeldCallService final : public calls::CallService {
 public:
  std::optional<calls::CallInfo> call() const override { return current; }
  int addListener(std::function<void()> listener) override {
    listeners_.emplace(next_, std::move(listener));
    return next_++;
  }
  void removeListener(int id) override { listeners_.erase(id); }
  void show(std::optional<calls::CallInfo> shown) {
    current = std::move(shown);
    for (const auto& [id, listener] : std::map(listeners_)) listener();
  }
  int listeners() const { return static_cast<int>(listeners_.size()); }

  QCoro::Task<void> startCall(calls::AccountPtr, calls::FriendPtr contact, bool video) override {
    co_await step(QStringLiteral("startCall ") + contact->sid + (video ? QStringLiteral(" video") : QString()));
    if (placed) show(placed);
  }
  QCoro::Task<void> accept() override { co_await step(QStringLiteral("accept")); }
  QCoro::Task<void> decline() override { co_await step(QStringLiteral("decline")); }
  QCoro::Task<void> hangup() override { co_await step(QStringLiteral("hangup")); }
  void setMuted(bool muted) override { asked << QStringLiteral("setMuted %1").arg(muted ? 1 : 0); }
  void setSpeaker(bool on) override { asked << QStringLiteral("setSpeaker %1").arg(on ? 1 : 0); }
  void setCamera(bool on) override { asked << QStringLiteral("setCamera %1").arg(on ? 1 : 0); }
  void switchCamera() override { asked << QStringLiteral("switchCamera"); }
  void showVideo(QVideoSink* peer, QVideoSink* own) override {
    asked << ((peer && own) ? QStringLiteral("showVideo") : QStringLiteral("showVideo none"));
  }
  void setGroupBusy(std::function<bool()>) override {}
  std::optional<calls::HandedOff> handOff(const QString&, const QString&) override { return std::nullopt; }
  QCoro::Task<void> close() override { co_return; }

  std::optional<calls::CallInfo> current;
  // The call a started call shows, as the service makes it.
  std::optional<calls::CallInfo> placed;
  QStringList asked;
  // The operation whose name starts with this waits for the gate.
  QString held;
  std::shared_ptr<OneShot<bool>> gate = std::make_shared<OneShot<bool>>();
  // The operation whose name starts with this throws the failure.
  QString failing;
  std::function<void()> failure = [] { throw StateError(QStringLiteral("正在通话中")); };

 private:
  QCoro::Task<void> step(QString name) {
    asked << name;
    if (!held.isEmpty() && name.startsWith(held)) {
      std::shared_ptr<OneShot<bool>> waiting = gate;
      co_await *waiting;
    }
    if (!failing.isEmpty() && name.startsWith(failing)) failure();
  }

  std::map<int, std::function<void()>> listeners_;
  int next_ = 0;
};

// The state's services with a HeldCallService as its 1:1 call service,
// which made points to once the state made it.
inline std::function<void(AppServices&)> withHeldCalls(HeldCallService*& made) {
  return [&made](AppServices& services) {
    services.calls = [&made](AppState&, Messenger&, calls::TurnFetch) {
      auto service = std::make_unique<HeldCallService>();
      made = service.get();
      return service;
    };
  };
}

}  // namespace velaro::app::testing
