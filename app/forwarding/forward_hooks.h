#pragma once

#include <QList>
#include <QObject>
#include <functional>

#include "models/message.h"
#include "state/app_state.h"

namespace velaro::app {

// Where "forward this" goes. The context is the view that asks: once it is
// gone the forward ends without a word. Read at the moment of the call.
struct ForwardHooks {
  std::function<void(QObject* context, AccountPtr, models::Message)> open;
  std::function<void(QObject* context, AccountPtr, QList<models::Message>)> openAll;
};

// The process's hooks; main thread only.
ForwardHooks& forwardHooks();
// The hooks while no desktop home is shown: there is no full-window forward
// page, so these only log what was asked.
ForwardHooks noForwardPage();

}  // namespace velaro::app
