/*
 * Builds the tabs of the account bar from the open sub-accounts of the current identity, and tells
 * whether an account other than the current one has unread messages. Without an identity there are
 * no tabs and nothing is unread.
 */
#include "mobile/account_tabs.h"

#include "models/graphemes.h"

namespace velaro::app {

QString accountTabLabel(const QString& username, bool selected) {
  return models::firstGraphemes(username, selected ? 15 : 8);
}

QList<AccountTab> accountTabs(const AppState& state) {
  QList<AccountTab> tabs;
  if (!state.master()) return tabs;
  // Stays -1 when the current account is not among the open ones; no tab is selected then, and all
  // but the first get a divider.
  int currentAt = -1;
  for (const AccountPtr& sub : state.master()->openAccounts()) {
    if (sub == state.current()) currentAt = static_cast<int>(tabs.size());
    tabs.append({.uid = sub->keys.uid, .label = sub->username()});
    tabs.last().unreadDot = sub != state.current() && sub->unread() > 0;
  }
  // A second pass, since dividers depend on where the current tab stands. With four tabs and the
  // second one current, only the fourth gets a divider. The labels hold full usernames until they
  // are cut here.
  for (int i = 0; i < tabs.size(); ++i) {
    tabs[i].selected = i == currentAt;
    tabs[i].divider = i != 0 && (currentAt < 0 || (i != currentAt && i != currentAt + 1));
    tabs[i].label = accountTabLabel(tabs[i].label, tabs[i].selected);
  }
  return tabs;
}

bool otherAccountsUnread(const AppState& state) {
  if (!state.master()) return false;
  for (const AccountPtr& sub : state.master()->openAccounts()) {
    if (sub != state.current() && sub->unread() >= 1) return true;
  }
  return false;
}

}  // namespace velaro::app
