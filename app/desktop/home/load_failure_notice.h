#pragma once

#include <qcoro/qcorotask.h>

#include "state/app_state.h"
#include "ui/ui_host.h"

namespace velaro::app {

// At start-up: when an identity's stored data did not load, a notice says
// so, once, however many did not; it is not presented as usable and empty.
QCoro::Task<void> showLoadFailureNotice(const AppState& state, UiHost& ui);

}  // namespace velaro::app
