/*
 * Turns time differences into whole units by integer division, so 119 seconds read as one minute.
 */
#include "screens/cards/request_times.h"

#include "l10n/localisation.h"

namespace velaro::app {

namespace {

constexpr std::chrono::seconds kRequestLifetime{604'800};

QString count(const char* key, qint64 n) { return t(QString::fromUtf8(key), {{QStringLiteral("p0"), QString::number(n)}}); }

}  // namespace

QString timeAgo(models::Time at, models::Time now) {
  const auto age = std::chrono::duration_cast<std::chrono::seconds>(now - at).count();
  // A send time ahead of now gives a negative age and lands here too.
  if (age < 60) return t(QStringLiteral("刚刚"));
  if (age < 3600) return count("{p0}分钟前", age / 60);
  if (age < 86'400) return count("{p0}小时前", age / 3600);
  return count("{p0}天前", age / 86'400);
}

qint64 requestDaysLeft(models::Time at, models::Time now) {
  // The difference is counted in microseconds, hence the divisor for one day.
  return (at + kRequestLifetime - now).count() / 86'400'000'000LL;
}

}  // namespace velaro::app
