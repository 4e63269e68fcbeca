#pragma once

#include <qcoro/qcorotask.h>

#include <QList>
#include <functional>
#include <nlohmann/json.hpp>

#include "push/push_ports.h"

// Push registration's view of the application state and the relay.
namespace velaro::app {

class AppState;

// Owned by AppState beside the push service, main thread only.
class StatePushPorts final : public PushAppState, public PushRelay {
 public:
  explicit StatePushPorts(AppState& state) : state_(state) {}

  bool hasMessenger() const override { return true; }
  QList<PushAccount> openAccounts() const override;
  void addChangeListener(std::function<void()> listener) override;
  void addResumeListener(std::function<void()> listener) override;
  void setPushReleaseHook(PushReleaseHook hook) override;

  QCoro::Task<bool> registerPush(PushAccount account, nlohmann::ordered_json body) override;
  QCoro::Task<void> deletePush(QString sid, QString token, RequestSigner signer) override;

 private:
  AppState& state_;
};

}  // namespace velaro::app
