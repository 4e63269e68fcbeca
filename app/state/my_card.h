#pragma once

#include "state/app_state.h"

namespace velaro::app {

inline constexpr std::int64_t myCardValiditySeconds = 86'400;

// The sub-account's own card, with a fresh invite registered as ours.
CardInfo myCard(AppState& state, const AccountPtr& account);

}  // namespace velaro::app
