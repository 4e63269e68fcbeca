#pragma once

#include <QList>
#include <QString>
#include <optional>

#include "models/accounts.h"

// What a friend's page shows of the friend's profile feed, desktop and
// mobile alike; read from the cached feed, never changing it.
namespace velaro::app::moments {

// The feed's moments whose content is here and not gone, in the feed's order.
QList<models::Moment> visibleFeedMoments(const models::SubAccount& account, const QString& sid);
// The feed's public notes; none before an answer.
QList<models::FeedNote> feedNotes(const models::SubAccount& account, const QString& sid);
// "对方在线时会显示" until a first answer arrived.
std::optional<QString> friendFeedStatus(const models::SubAccount& account, const QString& sid);

}  // namespace velaro::app::moments
