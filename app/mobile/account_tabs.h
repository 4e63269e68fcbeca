#pragma once

#include <QList>
#include <QString>

#include "state/app_state.h"

namespace velaro::app {

// One tab of the mobile home's account bar.
struct AccountTab {
  QString uid;
  QString label;
  bool selected = false;
  bool divider = false;  // the line before the label
  bool unreadDot = false;
  bool operator==(const AccountTab&) const = default;
};

// The username cut to 15 user-perceived characters on the selected tab, 8 on the others.
QString accountTabLabel(const QString& username, bool selected);
// One tab per open sub-account of the current identity, in its order. A
// divider stands before every tab but the first, the current one and the
// one right after it.
QList<AccountTab> accountTabs(const AppState& state);
// Another open sub-account of the current identity than the current one has
// unread messages.
bool otherAccountsUnread(const AppState& state);

}  // namespace velaro::app
