/*
 * Turns stored call records into what the history shows, tracks which records are picked, and
 * places calls back. A page filters the account's records with visibleCallLogs(), then passes that
 * same list to CallLogSelection, calling keepTo() before it asks for counts or toggles all. For
 * calling back, callLogFriend() finds the contact, callLogCallable() tells whether a call can be
 * offered, and callBack() checks again for a refusal before it opens the call.
 */
#include "call_screens/call_log.h"

#include "call_screens/call_guards.h"
#include "l10n/localisation.h"
#include "services/calls/call_notes.h"
#include "ui/feedback.h"

namespace velaro::app {

QString callLogDetail(const models::CallLog& log) {
  using models::CallResult;
  switch (log.result) {
    case CallResult::talked: return formatCallDuration(log.ms);
    case CallResult::missed: return t(QStringLiteral("未接来电"));
    // For an outgoing call the text is the same as for no answer, so the caller is not told that
    // the other side declined.
    case CallResult::declined: return log.out ? t(QStringLiteral("对方未接通")) : t(QStringLiteral("已拒绝"));
    case CallResult::canceled: return t(QStringLiteral("已取消"));
    case CallResult::noAnswer: return t(QStringLiteral("对方未接通"));
    case CallResult::busy: return t(QStringLiteral("对方忙"));
    // Leaves the switch for the failure text below, which also serves a value outside the
    // enumeration.
    case CallResult::failed: break;
  }
  return t(QStringLiteral("通话失败"));
}

QString callKindText(bool video) { return video ? t(QStringLiteral("视频通话")) : t(QStringLiteral("语音通话")); }

bool isMissedIncoming(const models::CallLog& log) { return !log.out && log.result == models::CallResult::missed; }

QList<models::CallLog> visibleCallLogs(const models::SubAccount& account) {
  QList<models::CallLog> visible;
  for (const models::CallLog& log : account.callLogs) {
    if (!account.isBlocked(log.peer)) visible.append(log);
  }
  return visible;
}

FriendPtr callLogFriend(const models::SubAccount& account, const QString& peer) {
  for (const FriendPtr& contact : account.friends) {
    // A demo friend with the same SID is passed over and the search goes on.
    if (contact->sid == peer && !contact->demo) return contact;
  }
  return nullptr;
}

bool callLogCallable(const AppState& state, const FriendPtr& contact) {
  return contact && contact->connected && state.calls();
}

void CallLogSelection::keepTo(const QList<models::CallLog>& visible) {
  QSet<QString> shown;
  for (const models::CallLog& log : visible) shown.insert(log.id);
  ids_.intersect(shown);
}

bool CallLogSelection::allSelected(const QList<models::CallLog>& visible) const {
  // Compares counts alone, which holds only after keepTo(). With records a, b and c shown and a, b
  // and a deleted x picked, 3 equals 3 although c is not picked.
  return !visible.isEmpty() && ids_.size() == visible.size();
}

void CallLogSelection::toggle(const QString& id) {
  // remove() returns false when the id was not there, which is the case for adding it.
  if (!ids_.remove(id)) ids_.insert(id);
}

void CallLogSelection::toggleAll(const QList<models::CallLog>& visible) {
  if (allSelected(visible)) {
    ids_.clear();
    return;
  }
  // The ids form a set, so records already picked are not counted twice.
  for (const models::CallLog& log : visible) ids_.insert(log.id);
}

QPair<QString, QString> countTemplateParts(const QString& key) {
  const QString text = t(key);
  const QString placeholder = QStringLiteral("{p0}");
  const qsizetype at = text.indexOf(placeholder);
  // Without a placeholder the whole text goes before the count. Otherwise "已选 {p0} 条" gives "已选 "
  // and " 条", with the spaces kept.
  if (at < 0) return {text, QString()};
  return {text.left(at), text.mid(at + placeholder.size())};
}

void callBack(AppState& state, UiHost& ui, CallLauncher& calls, AccountPtr account, FriendPtr contact, bool video) {
  if (!state.calls() || !contact) return;
  // Checked before the call below, which moves the contact away.
  if (const std::optional<QString> refusal = callRefusal(state, *contact)) {
    showSnack(ui, *refusal);
    return;
  }
  calls.open(*state.calls(), std::move(account), std::move(contact), video);
}

}  // namespace velaro::app
