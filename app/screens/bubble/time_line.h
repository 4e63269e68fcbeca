#pragma once

#include <QString>

#include "chat_format/time_labels.h"
#include "models/message.h"

namespace velaro::app {

// The small line under a bubble's content, left to right.
struct TimeLine {
  enum class Burn { none, countdown, ttl };
  Burn burn = Burn::none;
  QString burnLabel;  // the burn time of an own message
  bool star = false;
  bool edited = false;
  QString time;
  bool operator==(const TimeLine&) const = default;
};

// bare: the time laid over a bare picture, which shows no burn or edit mark.
TimeLine timeLine(const models::Message& message, bool favorited, bool bare, models::Time now);

// The seconds left until a burning message burns, never below 0.
std::int64_t burnSecondsLeft(const models::Message& message, models::Time now);

}  // namespace velaro::app
