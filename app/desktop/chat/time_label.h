#pragma once

#include <QString>
#include <QtGlobal>

#include "models/times.h"

namespace velaro::app {

// A message time as lists show it, in local time: "09:05" for a time of
// today, else month and day without leading zeros ("3/7").
QString formatTime(models::Time at, qint64 nowMs);

}  // namespace velaro::app
