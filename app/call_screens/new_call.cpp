/*
 * Carries a new call from the choice of contacts to an open page. newCallContacts gives the
 * ordered list, newCallShown narrows it for a search, and NewCallSelection remembers ticks by SID,
 * so it works across both lists. startNewCall then takes the chosen friends through its checks,
 * waiting for the network on the way, and opens a direct or a room page.
 */
#include "call_screens/new_call.h"

#include <algorithm>

#include "l10n/localisation.h"
#include "services/messaging/messenger.h"
#include "ui/feedback.h"

namespace velaro::app {
namespace {

// Turns an exception from requireNetwork into false, so that checkCallNetwork can go on to the
// relay connection instead of failing.
QCoro::Task<bool> newCallDeviceOnline(AppState& state) {
  bool online = true;
  try {
    co_await state.requireNetwork();
  } catch (...) {
    online = false;
  }
  co_return online;
}

}  // namespace

QCoro::Task<bool> checkCallNetwork(AppState& state, UiHost& ui, AccountPtr account) {
  const bool online = co_await newCallDeviceOnline(state);
  if (online || (account && state.messenger() && state.messenger()->isConnected(account->master().id))) co_return true;
  showSnack(ui, t(QStringLiteral("当前无网络")));
  co_return false;
}

QList<FriendPtr> newCallContacts(const AppState& state, const models::SubAccount& account) {
  QList<FriendPtr> contacts;
  for (const FriendPtr& contact : account.connectedFriends()) {
    if (!contact->demo && !state.isLocalAccount(contact->sid)) contacts.append(contact);
  }
  // The sort is stable, so friends with equal lower-cased names keep the order of
  // connectedFriends.
  std::ranges::stable_sort(contacts, {}, [](const FriendPtr& contact) {
    return contact->displayName(t(QStringLiteral("未知用户"))).toLower();
  });
  return contacts;
}

void NewCallSelection::keepTo(const QList<FriendPtr>& contacts) {
  QSet<QString> offered;
  for (const FriendPtr& contact : contacts) offered.insert(contact->sid);
  sids_.intersect(offered);
}

QList<FriendPtr> NewCallSelection::chosen(const QList<FriendPtr>& contacts) const {
  QList<FriendPtr> picked;
  for (const FriendPtr& contact : contacts) {
    if (sids_.contains(contact->sid)) picked.append(contact);
  }
  return picked;
}

bool NewCallSelection::allShownSelected(const QList<FriendPtr>& shown) const {
  // all_of holds for an empty list, so without the first test an empty search result would count
  // as fully ticked.
  return !shown.isEmpty() &&
         std::ranges::all_of(shown, [this](const FriendPtr& contact) { return sids_.contains(contact->sid); });
}

void NewCallSelection::toggle(const QString& sid) {
  if (!sids_.remove(sid)) sids_.insert(sid);
}

void NewCallSelection::toggleAll(const QList<FriendPtr>& shown) {
  // Decided once, before the loop changes the set. With A ticked and B not, untick is false and
  // both end up ticked; the next call unticks both.
  const bool untick = allShownSelected(shown);
  for (const FriendPtr& contact : shown) {
    if (untick) {
      sids_.remove(contact->sid);
    } else {
      sids_.insert(contact->sid);
    }
  }
}

QList<FriendPtr> newCallShown(const QList<FriendPtr>& contacts, const QString& search) {
  const QString query = search.trimmed().toLower();
  if (query.isEmpty()) return contacts;
  QList<FriendPtr> shown;
  const QString unknown = t(QStringLiteral("未知用户"));
  for (const FriendPtr& contact : contacts) {
    if (contact->displayName(unknown).toLower().contains(query)) shown.append(contact);
  }
  return shown;
}

QCoro::Task<bool> startNewCall(AppState& state, UiHost& ui, CallPageLaunchers pages, AccountPtr account,
                               QList<FriendPtr> friends, bool video, std::function<void()> beforeOpen) {
  if (!state.calls() || friends.isEmpty()) co_return false;
  if (callInProgress(state)) {
    showSnack(ui, t(QStringLiteral("已有通话在进行")));
    co_return false;
  }
  const bool network = co_await checkCallNetwork(state, ui, account);
  // The call service is looked up again because it may have gone while the coroutine was
  // suspended.
  if (!network || !state.calls()) co_return false;
  if (friends.size() == 1) {
    if (beforeOpen) beforeOpen();
    pages.direct.open(*state.calls(), std::move(account), friends.first(), video);
    co_return true;
  }
  if (!state.groupCalls()) co_return false;
  // The extra one is the caller: three friends make a room of four people.
  if (const std::optional<QString> refusal = calls::roomTooLarge(friends.size() + 1, video)) {
    showSnack(ui, *refusal);
    co_return false;
  }
  if (beforeOpen) beforeOpen();
  pages.group.openRoom(*state.groupCalls(), std::move(account), std::move(friends), video);
  co_return true;
}

}  // namespace velaro::app
