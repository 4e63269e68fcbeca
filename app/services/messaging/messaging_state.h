#pragma once

#include <QList>

#include "models/accounts.h"

namespace velaro::app {

// What the messaging engine uses of the application state: the identities it
// serves and the change notifications. The application state implements it.
class MessagingState {
 public:
  virtual ~MessagingState() = default;

  // Every identity on this device, in order.
  virtual QList<models::MasterAccount*> identities() const = 0;
  // Tells the screens that something changed and marks the state dirty.
  virtual void notifyListeners() = 0;
  // Schedules a save of the state.
  virtual void markDirty() = 0;
};

}  // namespace velaro::app
