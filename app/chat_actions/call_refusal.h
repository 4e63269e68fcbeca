#pragma once

#include <QString>
#include <optional>

#include "state/app_state.h"

namespace velaro::app {

// Why a 1:1 call to the friend cannot be placed now ("已有通话在进行",
// "不能呼叫本机的其他账号"), localised; none when it can. The caller checks
// first that the state has a call service at all.
std::optional<QString> callRefusal(const AppState& state, const models::Friend& contact);

}  // namespace velaro::app
