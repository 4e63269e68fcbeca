/*
 * Gathers the marks of a bubble's time line, namely burn state, edit mark, star and time, and
 * computes the seconds left of a countdown separately.
 */
#include "desktop/bubble/time_line.h"

#include <QDateTime>

#include "chat/message_summaries.h"
#include "desktop/bubble/bubble_content.h"

namespace velaro::app {
namespace {

QDateTime local(models::Time time) {
  return QDateTime::fromMSecsSinceEpoch(models::unixMilliseconds(time), Qt::LocalTime);
}

}  // namespace

QString formatMessageTime(models::Time at, models::Time now) {
  const QDateTime when = local(at);
  const QDateTime today = local(now);
  if (when.date() == today.date()) return when.toString(QStringLiteral("HH:mm"));
  const QString day = QStringLiteral("%1/%2").arg(when.date().month()).arg(when.date().day());
  if (now - at >= std::chrono::hours(48)) return day;
  return day + u' ' + when.toString(QStringLiteral("HH:mm"));
}

TimeLine timeLine(const models::Message& message, bool favorited, bool bare, models::Time now) {
  TimeLine line;
  // A bare line drops the burn and edit marks but keeps the star and the time.
  if (!bare) {
    // A running countdown wins over the ttl label, which is given to own messages only.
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
  // Rounds up, so 2100 ms gives 3 and 1 ms still gives 1; 0 is returned only without a burn time
  // or once it is reached.
  return std::chrono::ceil<std::chrono::seconds>(*at - now).count();
}

}  // namespace velaro::app
