#pragma once

#include <QObject>
#include <functional>

#include "state/app_state.h"

namespace velaro::app {

// The flows the chat list's new-conversation menu starts that begin by
// picking people; the context is the view that starts them, and a flow whose
// context is gone ends silently. Read at the moment of the call.
struct NewChatFlows {
  std::function<void(QObject* context, AccountPtr, bool single)> newGroup;  // single: a single-admin (topic) group
  std::function<void(QObject* context, AccountPtr)> newBroadcast;
  std::function<void(QObject* context, AccountPtr, bool video)> newCall;
};

// The process's flows; main thread only.
NewChatFlows& newChatFlows();
// The flows while no desktop home is shown: there are no pickers without
// it, so these only log what was asked.
NewChatFlows noNewChatFlows();

}  // namespace velaro::app
