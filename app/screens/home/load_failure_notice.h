#pragma once

#include <QtGlobal>

#include "state/app_state.h"
#include "ui/ui_host.h"

namespace velaro::app {

// Long enough to be read on a window that has only just come up.
inline constexpr qint64 kLoadFailureNoticeMs = 10'000;

// At start-up: when an identity's stored data did not load, the snack bar
// says so, once, however many did not, so that the identity is not taken
// for an empty one.
void showLoadFailureNotice(const AppState& state, UiHost& ui);

}  // namespace velaro::app
