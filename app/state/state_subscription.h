#pragma once

#include <QPointer>
#include <functional>

#include "state/app_state.h"

namespace velaro::app {

// A state listener held by a view model. Models handed to QML may be
// destroyed by the engine's collector after the state has gone at exit, so
// the listener is removed only while the state still exists.
class StateSubscription {
 public:
  StateSubscription(AppState& state, std::function<void()> onChange);
  ~StateSubscription();
  StateSubscription(const StateSubscription&) = delete;
  StateSubscription& operator=(const StateSubscription&) = delete;

 private:
  QPointer<AppState> state_;
  int id_;
};

}  // namespace velaro::app
