#pragma once

#include <QPointer>
#include <functional>

#include "state/app_state.h"

namespace velaro::app {

// A state listener held by a view model; it hears of a switch of the
// language in force too, so that the texts a model made are made again.
// Models handed to QML may be destroyed by the engine's collector after the
// state has gone at exit, so the listener is removed only while the state
// still exists.
class StateSubscription {
 public:
  StateSubscription(AppState& state, std::function<void()> onChange);
  ~StateSubscription();
  StateSubscription(const StateSubscription&) = delete;
  StateSubscription& operator=(const StateSubscription&) = delete;

 private:
  QPointer<AppState> state_;
  int id_;
  QMetaObject::Connection languageSwitch_;
};

}  // namespace velaro::app
