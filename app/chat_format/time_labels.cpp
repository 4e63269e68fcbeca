#include "chat_format/time_labels.h"

#include <QDateTime>
#include <chrono>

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
  if (now - time >= kDateOnlyAfter) return dayText(at);
  return dayText(at) + QLatin1Char(' ') + clockText(at);
}

QString formatTime(models::Time time, models::Time now) {
  const QDateTime at = local(time);
  return at.date() == local(now).date() ? clockText(at) : dayText(at);
}

}  // namespace velaro::app
