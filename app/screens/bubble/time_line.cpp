/*
 * Works out the marks and time that stand under a bubble, and how long a burning message has left.
 */
#include "screens/bubble/time_line.h"

#include "chat/message_summaries.h"
#include "screens/bubble/bubble_content.h"

namespace velaro::app {

TimeLine timeLine(const models::Message& message, bool favorited, bool bare, models::Time now) {
  TimeLine line;
  if (!bare) {
    // A message that is already burning shows the countdown, even when it is an own one with a
    // burn time to label.
    if (isBurning(message)) {
      line.burn = TimeLine::Burn::countdown;
    } else if (message.out() && message.burnTtl() > 0) {
      line.burn = TimeLine::Burn::ttl;
      line.burnLabel = chat::burnTtlLabel(message.burnTtl());
    }
    line.edited = message.editTs() > 0;
  }
  line.star = favorited;
  line.time = formatMessageTime(message.at(), now);
  return line;
}

std::int64_t burnSecondsLeft(const models::Message& message, models::Time now) {
  const auto at = message.burnAt();
  if (!at || *at <= now) return 0;
  // Rounds up: 1.2 seconds left give 2, so 0 comes only when the burn time is reached.
  return std::chrono::ceil<std::chrono::seconds>(*at - now).count();
}

}  // namespace velaro::app
