#pragma once

#include <QString>

#include "models/accounts.h"
#include "state/app_state.h"

namespace velaro::app {

// The account's own note, trimmed; it stays on this device, so no friend is
// told. An empty text removes it.
void setAccountNote(AppState& state, models::SubAccount& account, const QString& note);

}  // namespace velaro::app
