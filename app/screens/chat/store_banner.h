#pragma once

#include <QString>

#include "network/storage_failure.h"
#include "state/app_state.h"

namespace velaro::app {

// The banner every conversation pane shows while the local store cannot
// write; empty while it can.
inline QString storeBanner(const AppState& state) { return state.storeUnwritable() ? storageFullText() : QString(); }

}  // namespace velaro::app
