#pragma once

#include <QString>

#include "models/accounts.h"

namespace velaro::app {

// Where a disconnected friend stands, short, for lists: "已过期" once the
// last request to it expired, "已申请" while one waits or after a
// re-application, else "已断联".
QString disconnectedStatus(const models::SubAccount& account, const models::Friend& contact, models::Time now);

}  // namespace velaro::app
