#pragma once

#include "push/push_service.h"

namespace velaro::app {

// What the mobile home starts a few seconds after it first shows an account.
class HomePush {
 public:
  virtual ~HomePush() = default;
  // Registers for push; afterAddition: accounts were added meanwhile.
  virtual void start(bool afterAddition) = 0;
  // Accounts were added after the start.
  virtual void checkAfterAddition() = 0;
};

// Starts the state's push service without waiting for it. The app has no
// notification-permission guide on this platform, so nothing is checked
// after an addition.
class ServiceHomePush : public HomePush {
 public:
  explicit ServiceHomePush(PushService& push) : push_(push) {}
  void start(bool afterAddition) override;
  void checkAfterAddition() override {}

 private:
  PushService& push_;
};

}  // namespace velaro::app
