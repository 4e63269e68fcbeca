#pragma once

#include <qcoro/qcorotask.h>

#include "bindings/messaging_records.h"
#include "models/accounts.h"

namespace velaro::app {

// Shows a contact card that arrived in a conversation; completes when it
// is closed (what its button started may still run).
class ContactCardViewer {
 public:
  virtual ~ContactCardViewer() = default;
  // referable: the card came in a received 1:1 message and may be asked for
  // friendship without an invitation.
  virtual QCoro::Task<void> showCard(std::shared_ptr<models::SubAccount> account, CardInfo card,
                                     bool referable) = 0;
};

}  // namespace velaro::app
