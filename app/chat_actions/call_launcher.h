#pragma once

#include "state/app_state.h"

// Opens the call page of a 1:1 call and starts the call from it.
namespace velaro::app {

class CallLauncher {
 public:
  virtual ~CallLauncher() = default;
  virtual void open(calls::CallService& service, AccountPtr account, FriendPtr contact, bool video) = 0;
};

// Whether this device is in a 1:1 or a group call already.
inline bool callInProgress(const AppState& state) {
  return (state.calls() && state.calls()->call()) || (state.groupCalls() && state.groupCalls()->call());
}

// Until the call screens exist: no call page opens.
class NoCallLauncher final : public CallLauncher {
 public:
  void open(calls::CallService&, AccountPtr, FriendPtr, bool) override {}
};

}  // namespace velaro::app
