/*
 * Chooses between clock time and date by calendar day, not by elapsed hours: a message of 23:59
 * shows as a date two minutes later.
 */
#include "desktop/chat/time_label.h"

#include <QDateTime>

namespace velaro::app {

QString formatTime(models::Time at, qint64 nowMs) {
  const QDateTime time = QDateTime::fromMSecsSinceEpoch(models::unixMilliseconds(at));
  const QDateTime now = QDateTime::fromMSecsSinceEpoch(nowMs);
  if (time.date() == now.date()) return time.toString(QStringLiteral("HH:mm"));
  return QStringLiteral("%1/%2").arg(time.date().month()).arg(time.date().day());
}

}  // namespace velaro::app
