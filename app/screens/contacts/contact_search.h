#pragma once

#include <QList>
#include <QString>

#include "state/app_state.h"

// Which friends the contacts column lists and in what order.
namespace velaro::app {

// Whether the query (already trimmed and lower-cased; empty admits all)
// is part of the friend's shown name, user name, nickname or note,
// lower-cased. The shown name of a friend without any is "未知用户".
bool contactMatches(const models::Friend& contact, const QString& query);

// The connected friends whose SID is not blocked that match the query,
// by lower-cased shown name compared by UTF-16 code units; equal names
// keep the friend list's order.
QList<FriendPtr> listedContacts(const models::SubAccount& account, const QString& query);
// The same friends, the most recently added first (the reverse of the
// friend list, where a friend who returns keeps the place first given).
QList<FriendPtr> recentContacts(const models::SubAccount& account, const QString& query);

// The phone's contact search, in the friend list's order: the connected,
// unblocked friends that match, and the disconnected ones that match or
// whose last re-apply greeting holds the query. Nothing for an empty query.
struct ContactSearchResult {
  QList<FriendPtr> contacts;
  QList<FriendPtr> disconnected;
};
ContactSearchResult searchContacts(const models::SubAccount& account, const QString& query);

}  // namespace velaro::app
