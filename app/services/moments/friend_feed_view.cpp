/*
 * Filters the cached feed of one friend for display, returning copies, so a caller's list stays as
 * it was when the cache changes.
 */
#include "services/moments/friend_feed_view.h"

#include "l10n/localisation.h"

namespace velaro::app::moments {

QList<models::Moment> visibleFeedMoments(const models::SubAccount& account, const QString& sid) {
  QList<models::Moment> visible;
  const models::FriendFeed* feed = account.feeds.find(sid);
  if (!feed) return visible;
  for (const models::Moment& moment : feed->moments) {
    // Entries not yet fetched are left out and appear once their content is stored.
    if (moment.fetched && !moment.gone) visible.append(moment);
  }
  return visible;
}

QList<models::FeedNote> feedNotes(const models::SubAccount& account, const QString& sid) {
  const models::FriendFeed* feed = account.feeds.find(sid);
  return feed ? feed->notes : QList<models::FeedNote>{};
}

std::optional<QString> friendFeedStatus(const models::SubAccount& account, const QString& sid) {
  const models::FriendFeed* feed = account.feeds.find(sid);
  // A stored feed with upd 0 reads as unanswered, like a missing one.
  if (!feed || feed->upd == 0) return t(QStringLiteral("对方在线时会显示"));
  return std::nullopt;
}

}  // namespace velaro::app::moments
