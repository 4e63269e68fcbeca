/*
 * Holds one contact-copy code and its deadline, and derives what the page shows from the clock and
 * the account. regenerate() replaces code and deadline together; expired, used and the countdown
 * are worked out on each read, so the repeating timer and the state subscription only need to emit
 * changed.
 */
#include "screens/account/contact_copy_code_model.h"

#include <algorithm>

#include "invites/contact_copy_code.h"
#include "l10n/localisation.h"
#include "models/account_name.h"

namespace velaro::app {

int copyableContacts(const models::SubAccount& account) {
  auto friends = account.connectedFriends();
  return static_cast<int>(std::ranges::count_if(
      friends, [&](const FriendPtr& contact) { return !contact->demo && contact->sid != account.sid(); }));
}

ContactCopyCodeModel::ContactCopyCodeModel(AppState& state, Clock& clock, AccountPtr account, QObject* parent)
    : QObject(parent),
      state_(state),
      clock_(clock),
      account_(std::move(account)),
      expiresAtMs_(clock_.nowMs()),
      subscription_(state, [this] { emit changed(); }) {
  // A zero-delay timer makes the first code after construction, so its changed signal can reach
  // whoever has connected by then.
  first_ = clock_.startTimer(0, [this] { regenerate(); });
  tick_ = clock_.startRepeating(1000, [this] { emit changed(); });
}

void ContactCopyCodeModel::regenerate() {
  code_ = state_.createContactCopyCode(account_);
  expiresAtMs_ = clock_.nowMs() + kValidityMs;
  emit changed();
}

QString ContactCopyCodeModel::name() const { return models::accountName(*account_); }

QString ContactCopyCodeModel::contactsLine() const {
  return t(QStringLiteral("将复制 {p0} 个联系人"), {{QStringLiteral("p0"), QString::number(copyableContacts(*account_))}});
}

// With exactly 0 ms left the code still counts as valid, although the countdown already reads
// 0:00.
bool ContactCopyCodeModel::expired() const { return leftMs() < 0; }

bool ContactCopyCodeModel::used() const {
  // Expiry wins over use: a code past its deadline reads expired, never used.
  if (code_.isEmpty() || expired()) return false;
  // Taken off the waiting codes when the other side's request came; asked by
  // token rather than by time, so the code's last second does not read used.
  const std::optional<invites::InviteLink> link = invites::parseContactCopyCode(code_);
  return link && !account_->copyInvites.contains(link->t);
}

QString ContactCopyCodeModel::countdown() const {
  // Whole seconds, rounded down: 65,999 ms left gives 65 and shows 1:05. The lower bound keeps an
  // expired code at 0:00 instead of a negative time.
  const qint64 seconds = std::max<qint64>(0, leftMs()) / 1000;
  const QString left = QString::number(seconds / 60) + u':' + QString::number(seconds % 60).rightJustified(2, u'0');
  return t(QStringLiteral("有效期还剩 {p0}"), {{QStringLiteral("p0"), left}});
}

}  // namespace velaro::app

#include "moc_contact_copy_code_model.cpp"
