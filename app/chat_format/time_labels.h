#pragma once

#include <QString>
#include <cstdint>

#include "models/times.h"

// The short time labels of message bubbles and list rows, in local time
// against the present.
namespace velaro::app {

// "07:05" today; "3/7" from 48 h back; "3/7 09:05" in between.
QString formatMessageTime(models::Time time, models::Time now);

// "07:05" today, else "3/7".
QString formatTime(models::Time time, models::Time now);

// The media viewer's line under the sender: "今天 07:05", "昨天 23:59",
// "3/5 09:05" this year, "2023/1/5 09:05" before.
QString viewerTime(models::Time time, models::Time now);

// A player's clock in whole seconds: "0:09", "59:59", "1:02:05".
QString videoClock(std::int64_t ms);

}  // namespace velaro::app
