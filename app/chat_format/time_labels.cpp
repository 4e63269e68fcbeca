/*
 * Turns instants into short labels. Both the given time and the present are converted to local
 * time and compared by calendar date, so midnight rather than elapsed hours ends "today". The
 * player's clock is separate and works on a plain length in milliseconds.
 */
#include "chat_format/time_labels.h"

#include <QDateTime>
#include <algorithm>
#include <chrono>

#include "l10n/localisation.h"

namespace velaro::app {
namespace {

constexpr std::chrono::hours kDateOnlyAfter{48};

QDateTime local(models::Time time) {
  return QDateTime::fromMSecsSinceEpoch(models::unixMilliseconds(time)).toLocalTime();
}

QString clockText(const QDateTime& time) { return time.toString(QStringLiteral("HH:mm")); }

QString dayText(const QDateTime& time) {
  return QString::number(time.date().month()) + QLatin1Char('/') + QString::number(time.date().day());
}

}  // namespace

QString formatMessageTime(models::Time time, models::Time now) {
  const QDateTime at = local(time);
  if (at.date() == local(now).date()) return clockText(at);
  // Elapsed time decides here: 47 h back keeps the clock, exactly 48 h drops it. A future date
  // gives a negative difference and keeps it too.
  if (now - time >= kDateOnlyAfter) return dayText(at);
  return dayText(at) + QLatin1Char(' ') + clockText(at);
}

QString formatTime(models::Time time, models::Time now) {
  const QDateTime at = local(time);
  return at.date() == local(now).date() ? clockText(at) : dayText(at);
}

QString viewerTime(models::Time time, models::Time now) {
  const QDateTime at = local(time);
  const QDate today = local(now).date();
  // Counts calendar days, so 23:59 seen at 00:01 is already yesterday. A future date is negative
  // and takes the dated form.
  const qint64 days = at.date().daysTo(today);
  const QString hhmm = clockText(at);
  if (days == 0) return t(QStringLiteral("今天 {p0}"), {{QStringLiteral("p0"), hhmm}});
  if (days == 1) return t(QStringLiteral("昨天 {p0}"), {{QStringLiteral("p0"), hhmm}});
  const QString day = dayText(at) + QLatin1Char(' ') + hhmm;
  if (at.date().year() == today.year()) return day;
  return QString::number(at.date().year()) + QLatin1Char('/') + day;
}

QString videoClock(std::int64_t ms) {
  // Negative lengths become 0 and part seconds are dropped: 3725999 ms gives 3725 s, shown as
  // "1:02:05".
  const std::int64_t seconds = std::max<std::int64_t>(ms, 0) / 1000;
  const auto twoDigits = [](std::int64_t value) { return QStringLiteral("%1").arg(value, 2, 10, QLatin1Char('0')); };
  if (seconds < 3600) return QString::number(seconds / 60) + QLatin1Char(':') + twoDigits(seconds % 60);
  return QString::number(seconds / 3600) + QLatin1Char(':') + twoDigits(seconds / 60 % 60) + QLatin1Char(':') +
         twoDigits(seconds % 60);
}

}  // namespace velaro::app
