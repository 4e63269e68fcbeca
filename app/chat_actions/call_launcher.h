#pragma once

#include "call_screens/call_guards.h"
#include "state/app_state.h"

// Opens the call page of a 1:1 call and starts the call from it.
namespace velaro::app {

class CallLauncher {
 public:
  virtual ~CallLauncher() = default;
  virtual void open(calls::CallService& service, AccountPtr account, FriendPtr contact, bool video) = 0;
};

}  // namespace velaro::app
