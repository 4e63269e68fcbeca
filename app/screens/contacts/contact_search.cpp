/*
 * Filters an account's friends by one shared text test and returns them as new lists, storing
 * nothing between calls. An empty query admits each connected friend to the two plain lists, while
 * the search answers it with nothing. Callers must lower-case the query themselves, since just the
 * friend's side is lower-cased here.
 */
#include "screens/contacts/contact_search.h"

#include <algorithm>

#include "l10n/localisation.h"

namespace velaro::app {

bool contactMatches(const models::Friend& contact, const QString& query) {
  if (query.isEmpty()) return true;
  const QString name = contact.displayName(t(QStringLiteral("未知用户")));
  // Pointers spare copying the strings. A query "Bob" finds nothing, because the field is compared
  // as "bob".
  return std::ranges::any_of(std::initializer_list<const QString*>{&name, &contact.username, &contact.nickname,
                                                                    &contact.note},
                             [&](const QString* field) { return field->toLower().contains(query); });
}

QList<FriendPtr> listedContacts(const models::SubAccount& account, const QString& query) {
  const QString unknown = t(QStringLiteral("未知用户"));
  QList<std::pair<QString, FriendPtr>> named;
  for (const FriendPtr& contact : account.connectedFriends()) {
    if (contactMatches(*contact, query)) named.append({contact->displayName(unknown).toLower(), contact});
  }
  // Stability keeps names that are equal once lower-cased, such as "Ann" and "ann", in the order
  // they were read.
  std::ranges::stable_sort(named, [](const auto& one, const auto& other) { return one.first < other.first; });
  QList<FriendPtr> contacts;
  contacts.reserve(named.size());
  for (auto& [name, contact] : named) contacts.append(std::move(contact));
  return contacts;
}

QList<FriendPtr> recentContacts(const models::SubAccount& account, const QString& query) {
  QList<FriendPtr> contacts;
  for (const FriendPtr& contact : account.connectedFriends()) {
    // Prepending reverses the order: friends read as A, B, C come out as C, B, A.
    if (contactMatches(*contact, query)) contacts.prepend(contact);
  }
  return contacts;
}

ContactSearchResult searchContacts(const models::SubAccount& account, const QString& query) {
  ContactSearchResult found;
  if (query.isEmpty()) return found;
  for (const FriendPtr& contact : account.connectedFriends()) {
    if (contactMatches(*contact, query)) found.contacts.append(contact);
  }
  for (const FriendPtr& contact : account.disconnectedFriends()) {
    // The query is not empty here, so an empty greeting cannot match.
    if (contactMatches(*contact, query) || contact->reapplyNote.toLower().contains(query))
      found.disconnected.append(contact);
  }
  return found;
}

}  // namespace velaro::app
