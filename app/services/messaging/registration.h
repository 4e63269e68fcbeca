#pragma once

#include <qcoro/qcorotask.h>

#include "services/messaging/messaging_app_state.h"

// Bringing a SID onto the relay: device keys and the first EK for a new
// SID, or, after an import, a new EK signed by the imported device key.
namespace velaro::app::messaging {

class DirectMessaging;

class Registration {
 public:
  explicit Registration(DirectMessaging& engine) : engine_(engine) {}

  QCoro::Task<void> registerAccount(AccountPtr account);
  // False when the relay's bundle has another device key.
  QCoro::Task<bool> takeOverImported(AccountPtr account);

 private:
  DirectMessaging& engine_;
};

}  // namespace velaro::app::messaging
