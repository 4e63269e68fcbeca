#pragma once

#include <QString>

#include "models/times.h"

// The short time labels of message bubbles and list rows, in local time
// against the present.
namespace velaro::app {

// "07:05" today; "3/7" from 48 h back; "3/7 09:05" in between.
QString formatMessageTime(models::Time time, models::Time now);

// "07:05" today, else "3/7".
QString formatTime(models::Time time, models::Time now);

}  // namespace velaro::app
