#pragma once

#include <QString>

#include "models/times.h"

// How long ago a friend request was sent and how long it still holds.
namespace velaro::app {

// "刚刚", "{p0}分钟前", "{p0}小时前" or "{p0}天前".
QString timeAgo(models::Time at, models::Time now);
// Whole days left of the week a request sent at `at` holds, truncated.
qint64 requestDaysLeft(models::Time at, models::Time now);

}  // namespace velaro::app
