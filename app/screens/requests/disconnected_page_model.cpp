/*
 * Feeds the page of an account's disconnected friends. Construction and state changes both lead to
 * refresh(), which turns the account into rows and then tells the page. A click comes back as a
 * SID and is matched against the account again, so the dialog gets the friend itself and not a
 * row's copy.
 */
#include "screens/requests/disconnected_page_model.h"

#include "l10n/language_follower.h"
#include "l10n/localisation.h"
#include "runtime/detached.h"

namespace velaro::app {

DisconnectedPageModel::DisconnectedPageModel(RequestPageServices services, AccountPtr account, QObject* parent)
    : QObject(parent),
      state_(services.state),
      clock_(services.clock),
      dialogs_(services.dialogs),
      account_(std::move(account)),
      subscription_(services.state, [this] { refresh(); }) {
  followLanguage(this, &DisconnectedPageModel::textsChanged);
  refresh();
}

QString DisconnectedPageModel::title() { return t(QStringLiteral("断联人")); }

QString DisconnectedPageModel::countedTitle() const {
  return t(QStringLiteral("断联人 {p0}"), {{QStringLiteral("p0"), QString::number(rows_.rowCount())}});
}

QString DisconnectedPageModel::emptyText() { return t(QStringLiteral("暂无断联人")); }

QString DisconnectedPageModel::reapplyLabel() { return t(QStringLiteral("重新申请")); }

void DisconnectedPageModel::refresh() {
  rows_.setRows(*account_, models::timeFromMilliseconds(clock_.nowMs()));
  // Comes after setRows(), as the counted title and the empty flag are read from the rows.
  emit changed();
}

void DisconnectedPageModel::reapply(const QString& sid) {
  // A re-application always goes out from the current sub-account.
  const AccountPtr current = state_.current();
  // With no current sub-account there is nobody to send from, so the click does nothing.
  if (!current) return;
  // Searches the page's own account, which may differ from the sending one; a SID no longer listed
  // starts nothing.
  for (const FriendPtr& contact : account_->disconnectedFriends()) {
    if (contact->sid == sid) {
      startDetached(dialogs_.reapply(current, contact, this), QStringLiteral("re-apply to a friend"));
      return;
    }
  }
}

}  // namespace velaro::app

#include "moc_disconnected_page_model.cpp"
