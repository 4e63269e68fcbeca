/*
 * Turns friends into picker entries and tests entries against a search text. Sorting and labelling
 * use the same translated fallback name, so a friend without a name sits where its shown label
 * belongs.
 */
#include "screens/pickers/pick_item.h"

#include <algorithm>

#include "l10n/localisation.h"

namespace velaro::app {

QList<FriendPtr> friendsByName(QList<FriendPtr> friends) {
  const QString unknown = t(QStringLiteral("未知用户"));
  // Names that differ only in case, such as "Amy" and "amy", compare equal and keep their incoming
  // order.
  std::stable_sort(friends.begin(), friends.end(), [&unknown](const FriendPtr& a, const FriendPtr& b) {
    return a->displayName(unknown).toLower() < b->displayName(unknown).toLower();
  });
  return friends;
}

QList<PickItem> friendItems(QList<FriendPtr> friends, const PickBlocker& blocker) {
  const QString unknown = t(QStringLiteral("未知用户"));
  QList<PickItem> items;
  for (const FriendPtr& contact : friendsByName(std::move(friends))) {
    // An empty blocker must not be called, so it leaves each entry without a note.
    items.append({.id = contact->sid,
                  .label = contact->displayName(unknown),
                  .avatar = chat::friendAvatar(*contact),
                  .note = blocker ? blocker(*contact) : std::nullopt});
  }
  return items;
}

bool pickItemMatches(const PickItem& item, const QString& search) {
  const QString query = search.trimmed().toLower();
  return query.isEmpty() || item.label.toLower().contains(query);
}

}  // namespace velaro::app
