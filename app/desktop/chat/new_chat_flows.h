#pragma once

#include <functional>

#include "state/app_state.h"

namespace velaro::app {

// The flows the chat list's new-conversation menu starts that begin by
// picking people. Read at the moment of the call.
struct NewChatFlows {
  std::function<void(AccountPtr, bool single)> newGroup;  // single: a single-admin (topic) group
  std::function<void(AccountPtr)> newBroadcast;
  std::function<void(AccountPtr, bool video)> newCall;
};

// The process's flows; main thread only.
NewChatFlows& newChatFlows();
// There are no desktop pickers yet: these only log what was asked.
NewChatFlows noNewChatFlows();

}  // namespace velaro::app
